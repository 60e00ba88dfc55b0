#pragma once

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QWidget>
#include <functional>

#include "app/models/pc_announcement_config.h"

class QLabel;
class QTimer;

namespace vorn {

class ThemeController;

// The service's maintenance announcement: type, title, message, "影响范围"
// chips, a live countdown and the button; every way out needs "allow_dismiss".
class PCAnnouncementDialog : public QWidget {
  Q_OBJECT

 public:
  using Clock = std::function<QDateTime()>;

  PCAnnouncementDialog(PCAnnouncementConfig announcement, const ThemeController& theme,
                       Clock now = &QDateTime::currentDateTime, QWidget* parent = nullptr);

  // "紧急通知", "系统升级" or "服务公告".
  static QString typeLabel(const QString& maintenanceType);
  // "预计还剩 1 天 5 小时", "预计还剩 02:03:04" or "维护即将结束".
  static QString countdownText(qint64 remainingMs);

  bool allowsDismiss() const { return announcement_.allowDismiss; }
  bool isCountingDown() const;
  QString countdownText() const;

 signals:
  void closeRequested();

 private:
  void recompute();

  PCAnnouncementConfig announcement_;
  Clock now_;
  qint64 remainingMs_ = 0;
  QLabel* countdown_ = nullptr;
  QTimer* timer_ = nullptr;
};

// Shows the dialog over `host` until it closes.
QCoro::Task<void> showAnnouncementDialog(QWidget* host, const ThemeController& theme,
                                         PCAnnouncementConfig announcement);

}  // namespace vorn
