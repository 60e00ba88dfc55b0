#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/features/custom_pages/desktop_custom_page.h"
#include "app/features/shell/main_screen_settings.h"
#include "app/theme/app_theme.h"
#include "platform/async/completion.h"
#include "platform/async/generation.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"

class QStackedWidget;
class QTimer;

namespace vorn {

class AppContext;
class CustomTitleBar;
class DesktopCustomPageScreen;
class SidebarNavItem;
class IconButton;
class MainSidebar;
class OpeningOverlay;
class ResumePromptCard;
class SnackBar;
class StartupCover;
class ListenableBool;
class ThemeController;
class UserArea;

// The main window's main screen: the title bar over the sidebar and the
// content area with the selected page, the start-up cover, the resume prompt,
// the opening overlay and the account area. Split by concern:
// main_screen.cpp (frame and removal), main_screen_startup.cpp,
// main_screen_navigation.cpp, main_screen_pages.cpp (the page of each index)
// and main_screen_account.cpp.
class MainScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPageCount = 10;
  static constexpr int kHomeIndex = 0;
  static constexpr int kRankingIndex = 2;
  static constexpr int kLiveIndex = 4;
  static constexpr int kFavoritesIndex = 5;
  static constexpr int kHistoryIndex = 6;
  static constexpr int kMessagesIndex = 9;
  static constexpr int kSearchHistoryLimit = 10;
  static constexpr int kResumeSeconds = 10;
  static inline const char* const kSearchHistoryKey = "search_history";

  struct Inputs {
    QString appName;
    // The screen's start-up has finished (called once).
    std::function<void()> onStartupReady;
    std::function<QCoro::Task<void>(ThemeMode)> onThemeModeChanged;
    std::function<void()> onCloseRequested;
  };

  MainScreen(Inputs inputs, AppContext& context, const ThemeController& theme,
             MainScreenSettings settings = {}, QWidget* parent = nullptr);
  ~MainScreen() override;

  // ---- Start-up and resume prompt (main_screen_startup.cpp) ------------
  bool isCoverShown() const { return coverShown_; }
  bool isStartupReady() const;
  ListenableBool& startupReady() const { return *startupReady_; }
  // The home page's first load has ended; later calls do nothing.
  void completeHomeInitialLoad();
  const QStringList& hotKeywords() const { return hotKeywords_; }
  const vorn::Json& preloadedFavorites() const;
  QCoro::Task<void> loadUserState();
  QCoro::Task<void> waitAndShowResumePrompt();
  // The entry the resume prompt offers, or null.
  const vorn::Json* resumeEntry() const { return resumeEntry_.get(); }
  int resumeSecondsLeft() const { return resumeSecondsLeft_; }
  void dismissResumePrompt();
  void resumeLastVideo();

  static const QStringList& builtInHotKeywords();

  // ---- Navigation and pages (main_screen_navigation.cpp) ---------------
  int selectedIndex() const { return selectedIndex_; }
  // The page of the index once it has been built, else null.
  QWidget* page(int index) const;
  QString pageKey(int index) const;
  MainSidebar* sidebar() const { return sidebar_; }
  CustomTitleBar* titleBar() const { return titleBar_; }
  const std::optional<QString>& searchQuery() const { return searchQuery_; }
  QWidget* searchResults() const { return searchResults_; }
  const QStringList& searchHistory() const { return searchHistory_; }
  bool isOpeningPlayer() const { return openingPlayer_; }
  // The messages item's badge: none for a guest or under 1, "99+" over 99.
  static QString unreadBadgeText(bool signedIn, qint64 total);

  // Sidebar item, settings tile, the history button, the favourites link.
  void selectNavItem(int index);
  void selectSettings();
  void navigateToHistory();
  void selectFavorites();
  // Opens the video in the player window; a second open while one runs is dropped.
  QCoro::Task<void> navigateToDetail(vorn::Json video);
  void onSearch(const QString& text);
  QCoro::Task<void> saveSearchHistory(QString text);
  QCoro::Task<void> clearSearchHistory();

  // ---- Custom web pages (main_screen_custom_pages.cpp) ----------------
  const std::vector<DesktopCustomPage>& customPages() const { return customPages_; }
  const std::optional<qint64>& selectedCustomPage() const { return selectedCustomPage_; }
  bool hasCachedCustomPage(qint64 id) const { return customPageCache_.count(id) > 0; }
  // The selected custom page's screen while it is shown, else null.
  DesktopCustomPageScreen* customPageScreen() const;
  // Asks for the list; only the newest load applies its reply, and a failed
  // one changes nothing.
  QCoro::Task<void> loadCustomPages();
  // The custom page's sidebar item: shows it and clears the search.
  void selectCustomPage(qint64 id);

  // ---- Account area (main_screen_account.cpp) --------------------------
  bool isSignedIn() const { return signedIn_; }
  // Ends when the sign-in dialog has closed.
  QCoro::Task<void> openLoginPage();
  QCoro::Task<void> handleLogout();
  QCoro::Task<void> toggleQuickTheme();
  QCoro::Task<void> showSettings(QWidget* host);
  QCoro::Task<void> clearCache(QWidget* host);

  // A short message at the bottom of the screen (4 s).
  void showSnackBar(const QString& text);
  SnackBar* snackBar() const { return snackBar_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Frame.
  std::vector<QWidget*> buildTitleBarActions();
  void updateThemeButton();
  void layOverlays();

  // Start-up.
  QCoro::Task<void> initializeStartup();
  QCoro::Task<void> preloadLocalStartupData();
  QCoro::Task<void> loadHotKeywords();
  // The favourites handed to the favourites page, read again for the account
  // now signed in.
  QCoro::Task<void> reloadPreloadedFavorites();
  void applyUserState();
  void becomeReady();
  void showResumePrompt(vorn::Json entry);
  void hideResumePrompt();
  void onResumeTick();
  QCoro::Task<void> startBackgroundServices();
  void onAuthStateChanged();

  // Navigation.
  void select(int index, bool countHistoryVisit);
  void clearSelectionState();
  void dropCachedPage(int index);
  void refreshPages();
  QWidget* buildCachedPage(int index);
  QWidget* createPage(int index);
  PageInputs pageInputs(int index) const;
  static QWidget* createDefaultPage(const PageInputs& inputs, QWidget* parent);
  QWidget* createSearchResults(const QString& query, QWidget* parent);
  void updatePageActivity();
  void updateSearchResults();
  void fadeInSearchResults();
  void syncTitleBar();
  void updateUnreadBadge();
  void onNavigationIndexChanged(int index);

  // Custom pages.
  void applyCustomPages(std::vector<DesktopCustomPage> pages);
  QWidget* customPageSlot();
  void rebuildCustomNavItems();
  void updateCustomNavSelection();

  // Account.
  void refreshUserArea();
  QCoro::Task<void> onLoginSuccess(QPointer<QWidget> dialog);
  QCoro::Task<void> selectThemeMode(ThemeMode mode, QPointer<QWidget> dialog);

  Inputs inputs_;
  AppContext& context_;
  const ThemeController& theme_;
  MainScreenSettings settings_;

  CustomTitleBar* titleBar_ = nullptr;
  MainSidebar* sidebar_ = nullptr;
  UserArea* userArea_ = nullptr;
  IconButton* themeButton_ = nullptr;
  QStackedWidget* content_ = nullptr;   // the pages, or the search results over them
  QStackedWidget* pages_ = nullptr;     // one page shown at a time
  QWidget* emptyPage_ = nullptr;        // shown for an index not built
  QPointer<QWidget> searchResults_;
  StartupCover* cover_ = nullptr;
  ResumePromptCard* resumeCard_ = nullptr;
  OpeningOverlay* openingOverlay_ = nullptr;
  SnackBar* snackBar_ = nullptr;
  QTimer* resumeTimer_ = nullptr;
  ListenableBool* startupReady_ = nullptr;

  std::map<int, QPointer<QWidget>> pageCache_;
  std::map<int, QString> pageKeys_;
  int selectedIndex_ = 0;
  std::optional<qint64> selectedCustomPage_;
  std::vector<DesktopCustomPage> customPages_;
  platform::Generation customPagesLoads_;
  // Id to the page as its screen was first built.
  std::map<qint64, DesktopCustomPage> customPageCache_;
  QPointer<DesktopCustomPageScreen> customPageScreen_;
  QString customPageScreenKey_;
  std::vector<std::pair<qint64, SidebarNavItem*>> customNavItems_;
  std::optional<QString> searchQuery_;
  int historyVisits_ = 0;
  int favoritesVisits_ = 0;
  QStringList searchHistory_;
  QStringList hotKeywords_;
  std::unique_ptr<vorn::Json> preloadedFavorites_;
  platform::Generation favoritesPreloads_;  // only the newest read applies
  std::unique_ptr<vorn::Json> resumeEntry_;
  int resumeSecondsLeft_ = kResumeSeconds;
  bool signedIn_ = false;
  std::optional<QString> nickname_;
  std::optional<QString> avatar_;
  bool vip_ = false;
  bool coverShown_ = true;
  bool openingPlayer_ = false;
  platform::Completion<void> homeFirstLoad_;
  quint64 loginOpenerHandle_ = 0;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
