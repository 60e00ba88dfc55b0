#include "app/features/shell/main_screen.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/controllers/navigation_controller.h"
#include "app/controllers/notification_controller.h"
#include "app/services/api/api_service.h"
#include "app/ui/listenable_bool.h"
#include "app/services/session/auth_service.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/features/shell/custom_title_bar.h"
#include "app/ui/icon_button.h"
#include "app/features/shell/main_sidebar.h"
#include "app/features/shell/opening_overlay.h"
#include "app/features/shell/resume_prompt_card.h"
#include "app/ui/snack_bar.h"
#include "app/features/shell/startup_cover.h"
#include "app/features/shell/user_area.h"
#include "platform/core/json.h"
#include "platform/engine/engine.h"

namespace vorn {

MainScreen::MainScreen(Inputs inputs, AppContext& context, const ThemeController& theme,
                       MainScreenSettings settings, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      context_(context),
      theme_(theme),
      settings_(std::move(settings)),
      hotKeywords_(builtInHotKeywords()),
      preloadedFavorites_(std::make_unique<Json>(Json::array())) {
  setObjectName(QStringLiteral("mainScreen"));
  setAttribute(Qt::WA_StyledBackground);
  startupReady_ = new ListenableBool(false, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  CustomTitleBar::Inputs bar{inputs_.appName, buildTitleBarActions(), inputs_.onCloseRequested};
  bar.onSearch = [this](const QString& text) { onSearch(text); };
  bar.onClearHistory = [this] {
    context_.forget(clearSearchHistory(), QStringLiteral("clear search history"));
  };
  bar.fetchSuggestions = [api = &context_.api()](QString text) {
    return api->fetchSearchSuggestions(std::move(text));
  };
  bar.hotKeywords = hotKeywords_;
  titleBar_ = new CustomTitleBar(std::move(bar), context_.engine()->windowController(), theme_,
                                 this);
  column->addWidget(titleBar_);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  sidebar_ = new MainSidebar(inputs_.appName, theme_, this);
  connect(sidebar_, &MainSidebar::navItemClicked, this, &MainScreen::selectNavItem);
  connect(sidebar_, &MainSidebar::settingsClicked, this, &MainScreen::selectSettings);
  userArea_ = new UserArea(theme_, context_.images(), sidebar_->userArea());
  sidebar_->userArea()->layout()->addWidget(userArea_);
  connect(userArea_, &UserArea::loginRequested, this,
          [this] { context_.forget(openLoginPage(), QStringLiteral("sign-in dialog")); });
  connect(userArea_, &UserArea::logoutRequested, this,
          [this] { context_.forget(handleLogout(), QStringLiteral("sign-out")); });
  body->addWidget(sidebar_);
  content_ = new QStackedWidget(this);
  content_->setObjectName(QStringLiteral("contentArea"));
  content_->setAttribute(Qt::WA_StyledBackground);
  pages_ = new QStackedWidget(content_);
  pages_->setObjectName(QStringLiteral("navigationPages"));
  emptyPage_ = new QWidget(pages_);
  pages_->addWidget(emptyPage_);
  content_->addWidget(pages_);
  body->addWidget(content_, 1);
  column->addLayout(body, 1);

  resumeCard_ = new ResumePromptCard(theme_, context_.images(), this);
  connect(resumeCard_, &ResumePromptCard::dismissRequested, this, &MainScreen::dismissResumePrompt);
  connect(resumeCard_, &ResumePromptCard::resumeRequested, this, &MainScreen::resumeLastVideo);
  cover_ = new StartupCover(theme_, this);
  openingOverlay_ = new OpeningOverlay(theme_, this);
  snackBar_ = new SnackBar(this);
  resumeTimer_ = new QTimer(this);
  connect(resumeTimer_, &QTimer::timeout, this, &MainScreen::onResumeTick);

  // Creation, in order: the sign-in slot, the session's changes, the
  // start-up, the navigation controller.
  loginOpenerHandle_ = context_.shell().activeLoginOpener.set([this] { return openLoginPage(); });
  connect(&context_.auth(), &AuthService::authStateVersionChanged, this,
          &MainScreen::onAuthStateChanged);
  // The account area shows every change of the signed-in user, a new nickname too.
  connect(&context_.auth(), &AuthService::userProfileChanged, this, &MainScreen::applyUserState);
  context_.forget(initializeStartup(), QStringLiteral("main screen start-up"));
  connect(&context_.navigation(), &NavigationController::indexChanged, this,
          &MainScreen::onNavigationIndexChanged);
  connect(&theme_, &ThemeController::changed, this, [this] { updateThemeButton(); });
  connect(&context_.notificationController(), &NotificationController::countsChanged, this,
          &MainScreen::updateUnreadBadge);

  // The first drawing: the home page (selected) and the live page.
  refreshPages();
  layOverlays();
  cover_->raise();
}

MainScreen::~MainScreen() {
  // Removal: the waits of this screen end without touching it.
  lifetime_.end();
  context_.shell().activeLoginOpener.clearIfHolds(loginOpenerHandle_);
  resumeTimer_->stop();
  homeFirstLoad_.complete();
  startupReady_->setValue(false);
}

std::vector<QWidget*> MainScreen::buildTitleBarActions() {
  themeButton_ = new IconButton(AppIcon::sun, QString(), theme_, metrics::kTitleBarActionSize,
                                metrics::kTitleBarActionIcon);
  themeButton_->setObjectName(QStringLiteral("themeToggleButton"));
  connect(themeButton_, &QAbstractButton::clicked, this,
          [this] { context_.forget(toggleQuickTheme(), QStringLiteral("theme switch")); });
  updateThemeButton();
  auto* history = new IconButton(AppIcon::history, QStringLiteral("观看历史"), theme_,
                                 metrics::kTitleBarActionSize, metrics::kTitleBarActionIcon);
  history->setObjectName(QStringLiteral("historyButton"));
  connect(history, &QAbstractButton::clicked, this, [this] { navigateToHistory(); });
  return {themeButton_, history};
}

void MainScreen::updateThemeButton() {
  const bool dark = theme_.theme().dark;
  themeButton_->setAppIcon(dark ? AppIcon::sun : AppIcon::moon);
  themeButton_->setToolTip(dark ? QStringLiteral("切换为浅色主题")
                                : QStringLiteral("切换为深色主题"));
}

void MainScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOverlays();
}

void MainScreen::layOverlays() {
  cover_->setGeometry(rect());
  openingOverlay_->setGeometry(rect());
  resumeCard_->move(width() - metrics::kResumeCardRight - metrics::kResumeCardWidth,
                    metrics::kResumeCardTop);
}

void MainScreen::showSnackBar(const QString& text) {
  snackBar_->showMessage(theme_, text, settings_.limits.snackBar);
}

}  // namespace vorn
