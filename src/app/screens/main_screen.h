#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QWidget>
#include <functional>
#include <map>

#include "app/theme/app_theme.h"
#include "platform/async/lifetime_guard.h"

class QStackedWidget;

namespace vorn {

class AppContext;
class CustomTitleBar;
class IconButton;
class MainSidebar;
class ThemeController;

// The main window's main screen: the title bar over the sidebar and the
// content area with the selected page.
class MainScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPageCount = 10;
  static constexpr int kHistoryIndex = 6;

  struct Inputs {
    QString appName;
    // The screen's start-up has finished.
    std::function<void()> onStartupReady;
    std::function<QCoro::Task<void>(ThemeMode)> onThemeModeChanged;
    std::function<void()> onCloseRequested;
  };

  MainScreen(Inputs inputs, AppContext& context, const ThemeController& theme,
             QWidget* parent = nullptr);

  int selectedIndex() const { return selectedIndex_; }
  // The page of the index once it has been built, else null.
  QWidget* page(int index) const;
  MainSidebar* sidebar() const { return sidebar_; }
  CustomTitleBar* titleBar() const { return titleBar_; }

  // Sidebar item, settings tile, the history button.
  void selectNavItem(int index);
  void selectSettings();
  void navigateToHistory();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::vector<QWidget*> buildTitleBarActions();
  void select(int index);
  QWidget* pageFor(int index);
  QWidget* createPage(int index);
  void toggleQuickTheme();
  void updateThemeButton();

  Inputs inputs_;
  AppContext& context_;
  const ThemeController& theme_;
  CustomTitleBar* titleBar_ = nullptr;
  MainSidebar* sidebar_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  IconButton* themeButton_ = nullptr;
  std::map<int, QWidget*> pageCache_;
  int selectedIndex_ = 0;
  bool startupReported_ = false;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
