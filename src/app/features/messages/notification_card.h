#pragma once

#include <QPushButton>

#include "app/models/notification_model.h"

class QLabel;

namespace vorn {

class ThemeController;

// One card of a notification list: the icon of the list's kind, the title on
// one line, the relative time, the content on at most two lines and a
// chevron; an unread card is highlighted. The whole card is one button.
// setNotification() restyles the same widgets, so a card marked read keeps
// its place and identity in the list.
class NotificationCard : public QPushButton {
  Q_OBJECT

 public:
  NotificationCard(const QString& objectName, const NotificationModel& notification,
                   NotificationType listKind, const ThemeController& theme,
                   QWidget* parent = nullptr);

  const NotificationModel& notification() const { return notification_; }
  void setNotification(const NotificationModel& notification);

 private:
  void applyTexts();
  void applyReadState();

  NotificationModel notification_;
  NotificationType listKind_;
  const ThemeController& theme_;
  QLabel* iconBox_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* content_ = nullptr;
};

}  // namespace vorn
