#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

#include "platform/core/json_fwd.h"

namespace vorn {

class AppContext;
class ListenableBool;
class ThemeController;

// The waits of the main screen; tests make them short.
struct MainScreenLimits {
  std::chrono::milliseconds minimumCover{3'000};
  std::chrono::milliseconds homeFirstLoad{15'000};
  std::chrono::milliseconds hotKeywords{3'000};
  std::chrono::milliseconds signInHistorySync{10'000};
  std::chrono::milliseconds resumeTick{1'000};
  std::chrono::milliseconds snackBar{4'000};
};

// What the main screen hands the page of a navigation index.
struct PageInputs {
  int index = 0;
  QString key;
  QString appName;
  AppContext* context = nullptr;
  const ThemeController* theme = nullptr;
  // Opens a video map in the player window; nobody waits for it.
  std::function<void(vorn::Json video)> openVideo;
  // A short message in the window's snack bar.
  std::function<void(const QString& text)> showMessage;
  // Hides the snack bar's message.
  std::function<void()> hideMessage;
  // Home: true from the end of the start-up on; the first-load report.
  ListenableBool* startupReady = nullptr;
  std::function<void()> onInitialLoadComplete;
  // Favourites: the list read at start-up (deleted entries included).
  const vorn::Json* initialFavorites = nullptr;
  // Profile, settings and messages.
  std::function<QCoro::Task<void>()> openLogin;
  std::function<void()> openHistory;
  std::function<void()> openFavorites;
  std::function<QCoro::Task<void>()> openAppearance;
  std::function<QCoro::Task<void>()> clearCache;
};

// What the sign-in dialog hands its panel.
struct LoginPanelInputs {
  QString appName;
  // Awaited by the panel after a successful sign-in or registration.
  std::function<QCoro::Task<void>()> onLoginSuccess;
  std::function<void()> onClose;
};

using PageFactory = std::function<QWidget*(const PageInputs& inputs, QWidget* parent)>;
using LoginPanelFactory = std::function<QWidget*(LoginPanelInputs inputs, QWidget* parent)>;

// The main screen's limits and its two seams (pages and the sign-in panel);
// an empty factory takes the built-in one.
struct MainScreenSettings {
  MainScreenLimits limits;
  PageFactory createPage;
  LoginPanelFactory createLoginPanel;
};

}  // namespace vorn
