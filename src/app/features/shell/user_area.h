#pragma once

#include <QAbstractButton>
#include <QString>
#include <optional>

#include "platform/async/lifetime_guard.h"

class QLabel;

namespace vorn {

class NetworkImageCache;
class ThemeController;

// The foot of the sidebar: a guest's "登录账号" button, or the signed-in
// user's card (avatar, nickname, VIP badge, sign-out mark). A click asks for
// the sign-in or the sign-out.
class UserArea : public QWidget {
  Q_OBJECT

 public:
  struct User {
    std::optional<QString> nickname;
    std::optional<QString> avatar;
    bool vip = false;
  };

  UserArea(const ThemeController& theme, NetworkImageCache& images, QWidget* parent = nullptr);

  // Nothing: a guest.
  void showUser(const std::optional<User>& user);

 signals:
  void loginRequested();
  void logoutRequested();

 private:
  void clear();
  QWidget* buildGuest();
  QWidget* buildUser(const User& user);

  const ThemeController& theme_;
  NetworkImageCache& images_;
  QWidget* content_ = nullptr;
  std::optional<User> user_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
