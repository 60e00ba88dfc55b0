#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/core/json_fwd.h"

namespace vorn {

// One web page of the service's choice for the sidebar.
struct DesktopCustomPage {
  qint64 id = 0;
  QString title;
  QString url;
  QString icon = QStringLiteral("link");
  qint64 sortOrder = 0;
  bool enabled = false;
  QString displayPosition;
  QString openMode;
  bool allowBrowser = true;

  // None when the id is under 1, the title is blank or the address is not
  // an http(s) address with a host. Enabled, position and mode are read but
  // not judged here.
  static std::optional<DesktopCustomPage> fromJson(const vorn::Json& entry);
  // "custom_page_" + id + "_" + url.
  QString cacheKey() const;
};

// A number truncated; anything else by its text as a decimal integer; 0 when
// that fails.
qint64 customPageToInt(const vorn::Json& value);
// A bool as it is; a number unless 0; a text "true" or "1" in any case; else false.
bool customPageToBool(const vorn::Json& value);
// Parses, has a host and the scheme http or https (any letter case).
bool isUsableCustomPageUrl(const QString& url);

// The usable pages of the document {"code": 0, "data": [...]}: map entries
// that build, are enabled, shown in the "sidebar" and opened in the
// "webview", by sort order then id. None for any other reply.
std::optional<std::vector<DesktopCustomPage>> readCustomPages(const vorn::Json& body);

}  // namespace vorn
