#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/core/json_fwd.h"

namespace vorn {

// The maintenance announcement of the desktop metadata document ("maintenance" section).
class PCAnnouncementConfig {
 public:
  static inline const QString kDefaultTitle = QStringLiteral("系统维护中");
  static inline const QString kDefaultType = QStringLiteral("scheduled");
  static inline const QString kDefaultButtonText = QStringLiteral("我知道了");

  bool isMaintenance = false;
  QString title = kDefaultTitle;
  QString message;
  std::optional<QDateTime> startTime;
  std::optional<QDateTime> endTime;
  QString maintenanceType = kDefaultType;
  QStringList affectedFeatures;
  bool allowDismiss = true;
  bool showCountdown = false;
  QString buttonText = kDefaultButtonText;

  static PCAnnouncementConfig fromJson(const vorn::Json& maintenance);

  // Whether `now` lies in [start, end): a missing bound is open.
  bool isInDisplayWindow(const QDateTime& now = QDateTime::currentDateTime()) const;
};

}  // namespace vorn
