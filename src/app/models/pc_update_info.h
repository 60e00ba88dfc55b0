#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <optional>

#include "platform/core/json_fwd.h"

namespace vorn {

// The update offer of the desktop metadata document ("update" section).
class PCUpdateInfo {
 public:
  QString version;
  qint64 versionCode = 0;
  QString description;  // release notes
  QString downloadUrl;
  bool forceUpdate = false;
  QString websiteUrl;
  qint64 fileSizeBytes = 0;  // shown to the user; the download does not compare it

  static PCUpdateInfo fromJson(const vorn::Json& update);

  // The addresses when they are http(s) with a host and without user information.
  std::optional<QUrl> downloadUri() const;
  std::optional<QUrl> websiteUri() const;

  bool operator==(const PCUpdateInfo&) const = default;
};

// A document value as text: null (or absent) gives "", anything else its text form, trimmed.
QString updateFieldText(const vorn::Json* value);
// A document value as a whole number: an integer as it is, another number truncated, anything
// else its trimmed text form parsed as a decimal integer; 0 when that fails.
qint64 updateFieldInteger(const vorn::Json* value);

}  // namespace vorn
