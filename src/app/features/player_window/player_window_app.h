#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/theme/app_theme.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

namespace vorn {

class AppContext;
class PlayerFullscreenObserver;
class PlayerWindowScreen;
class ThemeController;
class WindowKeys;
struct PlayerWindowScreenServices;

// The player window's root: the theme (dark unless "desktop_theme_mode" or
// "set_theme_mode" says "light" or "system"), the window title
// "<appName> - 播放", the full-screen observer of its pages, and the one
// screen, PlayerWindowScreen. It stays hidden until the main window sends
// "window_show".
class PlayerWindowApp : public QWidget {
  Q_OBJECT

 public:
  using AdjustServices = std::function<void(PlayerWindowScreenServices&)>;

  PlayerWindowApp(AppContext& context, Json video, QString appName,
                  AdjustServices adjust = nullptr, QWidget* parent = nullptr);
  ~PlayerWindowApp() override;

  const Json& video() const { return video_; }
  ThemeController& theme() const { return *theme_; }
  PlayerWindowScreen* screen() const { return screen_; }
  PlayerFullscreenObserver& fullscreenObserver() const { return *observer_; }

  // "light" and "system" name those modes, every other text dark.
  void applyThemeMode(const QString& mode);

 protected:
  bool event(QEvent* event) override;

 private:
  QCoro::Task<void> loadThemeMode();
  QCoro::Task<void> reloadFontSettings();
  void applyTheme();

  AppContext& context_;
  Json video_;
  QString appName_;
  ThemeController* theme_ = nullptr;
  WindowKeys* keys_ = nullptr;
  std::unique_ptr<PlayerFullscreenObserver> observer_;
  PlayerWindowScreen* screen_ = nullptr;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
