#include "app/features/player_window/player_window_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "app/features/detail/detail_rules.h"
#include "app/features/player_window/player_window_title_bar.h"
#include "app/features/shell/unauthorized_prompt.h"
#include "app/services/api/unauthorized_notifier.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/player/player_fullscreen_observer.h"
#include "app/services/session/auth_service.h"
#include "app/services/windows/player_window_service.h"
#include "app/theme/app_icons.h"
#include "app/theme/player_window_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"
#include "app/ui/message_dialog.h"
#include "app/ui/progress_spinner.h"
#include "platform/async/delay.h"
#include "platform/async/fire_and_forget.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_controller.h"

namespace vorn {

using platform::AliveToken;

namespace {

QCoro::Task<void> playerScreenNothing() { co_return; }

Json authChangeFields(bool loggedIn, bool before, bool after) {
  Json fields = Json::object();
  fields["loggedIn"] = loggedIn;
  fields["wasLoggedInBefore"] = before;
  fields["wasLoggedInAfter"] = after;
  return fields;
}

Json unauthorizedStartFields(bool wasLoggedIn, bool loggedInBeforeReload) {
  Json fields = Json::object();
  fields["wasLoggedIn"] = wasLoggedIn;
  fields["loggedInBeforeReload"] = loggedInBeforeReload;
  return fields;
}

Json unauthorizedSkipFields(bool wasLoggedIn, bool alreadyShowing, bool mounted) {
  Json fields = Json::object();
  fields["wasLoggedIn"] = wasLoggedIn;
  fields["alreadyShowing"] = alreadyShowing;
  fields["mounted"] = mounted;
  fields["dialogShown"] = false;
  return fields;
}

Json restoredFields() {
  Json fields = Json::object();
  fields["wasLoggedInAfter"] = true;
  fields["dialogShown"] = false;
  return fields;
}

Json dialogShownFields() {
  Json fields = Json::object();
  fields["dialogShown"] = true;
  return fields;
}

QLabel* emptyStateText(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

PlayerWindowScreen::PlayerWindowScreen(Inputs inputs, PlayerWindowScreenServices services,
                                       QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), services_(std::move(services)) {
  setObjectName(QStringLiteral("playerWindowScreen"));
  pages_ = new QStackedLayout(this);
  pages_->setContentsMargins(0, 0, 0, 0);
  home_ = new QWidget(this);
  home_->setObjectName(QStringLiteral("playerWindowHome"));
  auto* column = new QVBoxLayout(home_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  PlayerWindowTitleBar::Actions actions;
  actions.onDrag = [this] {
    if (auto* controller = window()) controller->startDrag();
  };
  actions.onMinimize = [this] {
    if (auto* controller = window()) controller->minimize();
  };
  actions.onToggleMaximize = [this] { toggleMaximize(); };
  actions.onClose = [this] { closeWindowFromUi(); };
  titleBar_ = new PlayerWindowTitleBar(std::move(actions), *services_.theme, home_);
  column->addWidget(titleBar_);
  auto* content = new QWidget(home_);
  content->setObjectName(QStringLiteral("playerWindowContent"));
  content_ = new QStackedLayout(content);
  content_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(content, 1);
  pages_->addWidget(home_);
  if (inputs_.observer) inputs_.observer->didPush(home_, nullptr);
  startScreen();
}

PlayerWindowScreen::~PlayerWindowScreen() {
  disposed_ = true;
  lifetime_.end();
  if (services_.auth) disconnect(services_.auth, nullptr, this, nullptr);
  if (auto* controller = window()) disconnect(controller, nullptr, this, nullptr);
  if (services_.unauthorized && unauthorizedHandler_) {
    services_.unauthorized->clearIfHolds(*unauthorizedHandler_);
  }
  if (services_.engine) services_.engine->setWindowMethodHandler(nullptr);
  // Whoever waits for an open sign-in page resumes once the pages are gone.
  QTimer::singleShot(0, [logins = std::move(openLogins_)]() mutable {
    for (platform::Completion<void>& left : logins) left.complete();
  });
}

// ---- start ----

void PlayerWindowScreen::startScreen() {
  video_ = inputs_.video.is_object() ? inputs_.video : Json::object();
  wasLoggedIn_ = hasAccessToken();
  if (services_.unauthorized) {
    unauthorizedHandler_ =
        services_.unauthorized->set([this, alive = lifetime_.token()]() -> QCoro::Task<void> {
          if (!alive) return playerScreenNothing();
          return handleUnauthorized();
        });
  }
  if (auto* controller = window()) {
    connect(controller, &platform::WindowController::closeRequested, this,
            [this] { closeWindowFromUi(); });
    connect(controller, &platform::WindowController::stateChanged, this, [this] {
      if (auto* now = window(); now && mounted() && now->isMaximized() != isMaximized_) {
        isMaximized_ = now->isMaximized();
        rebuild();
      }
    });
  }
  if (services_.auth) {
    connect(services_.auth, &AuthService::authStateVersionChanged, this,
            [this] { onAuthStateChanged(); });
  }
  if (auto* controller = window()) {
    controller->setPreventClose(true);
    isMaximized_ = controller->isMaximized();
  }
  rebuild();
  registerHandler();
}

void PlayerWindowScreen::registerHandler() {
  if (!services_.engine) return;
  services_.engine->setWindowMethodHandler(
      [screen = QPointer<PlayerWindowScreen>(this)](const platform::WindowMethodCall& call) {
        if (!screen) {
          throw PlayerWindowService::playerWindowMethodNotImplemented(call.method);
        }
        return screen->handleWindowMethod(call);
      });
}

platform::WindowController* PlayerWindowScreen::window() const {
  return services_.engine ? services_.engine->windowController() : nullptr;
}

bool PlayerWindowScreen::mounted() const { return !disposed_; }

// ---- layout ----

QString PlayerWindowScreen::titleOf(const Json& video) {
  const std::optional<Json> title = detail_rules::firstPresent(video, {"vod_name", "title", "name"});
  return title ? detail_rules::textOf(*title) : QStringLiteral("播放详情");
}

void PlayerWindowScreen::rebuild() {
  if (!mounted()) return;
  titleBar_->setTitle(titleOf(video_.value_or(Json::object())));
  titleBar_->setMaximized(isMaximized_);
  if (video_) {
    showPage();
  } else {
    showEmptyState();
  }
}

void PlayerWindowScreen::showPage() {
  const QString key = PlayerWindowService::videoId(*video_);
  if (page_ && key == pageKey_) return;
  retirePage();
  if (emptyState_) {
    content_->removeWidget(emptyState_);
    emptyState_->deleteLater();
    emptyState_ = nullptr;
  }
  PlayerPageInputs inputs;
  inputs.video = *video_;
  inputs.onBack = [this, alive = lifetime_.token()] {
    if (alive) closeWindowFromUi();
  };
  inputs.onOpenVideo = [this, alive = lifetime_.token()](Json video) {
    if (!alive) return;
    platform::fireAndForget(queueSetVideo(std::move(video)), QStringLiteral("open video"));
  };
  inputs.onOpenLogin = [this, alive = lifetime_.token()]() -> QCoro::Task<void> {
    if (!alive) return playerScreenNothing();
    return openLogin();
  };
  inputs.pauseController = pauseController_;
  QWidget* content = content_->parentWidget();
  page_ = services_.createPage ? services_.createPage(std::move(inputs), content) : nullptr;
  if (!page_) page_ = new QWidget(content);
  pageKey_ = key;
  content_->addWidget(page_);
  content_->setCurrentWidget(page_);
}

void PlayerWindowScreen::retirePage() {
  if (!page_) return;
  QWidget* page = page_;
  page_ = nullptr;
  pageKey_.clear();
  content_->removeWidget(page);
  page->hide();
  // Deleted on the next event-loop turn (a click of the page may be running
  // now), before the end of the frame that a switch waits for; it stays a
  // child until then, so it never outlives the screen and the window's
  // services.
  QTimer::singleShot(0, [page = QPointer<QWidget>(page)] { delete page.data(); });
}

void PlayerWindowScreen::showEmptyState() {
  retirePage();
  if (emptyState_) {
    content_->removeWidget(emptyState_);
    emptyState_->deleteLater();
  }
  emptyState_ = new QWidget(content_->parentWidget());
  emptyState_->setObjectName(QStringLiteral("playerWindowEmptyState"));
  emptyState_->setAutoFillBackground(true);
  setThemedPalette(emptyState_, *services_.theme, [](QPalette& palette, const AppThemeData& now) {
    palette.setColor(QPalette::Window, now.palette.background);
  });
  auto* column = new QVBoxLayout(emptyState_);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(0);
  if (isLoadingVideo_) {
    auto* spinner = new ProgressSpinner(*services_.theme, metrics::kPlayerEmptyIcon, emptyState_);
    spinner->setObjectName(QStringLiteral("playerWindowSpinner"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
  } else {
    auto* icon = new QLabel(emptyState_);
    icon->setObjectName(QStringLiteral("playerWindowEmptyIcon"));
    setThemedIcon(icon, *services_.theme, AppIcon::film, &DesktopThemeColors::textSecondary,
                  metrics::kPlayerEmptyIcon);
    column->addWidget(icon, 0, Qt::AlignHCenter);
  }
  column->addSpacing(metrics::kPlayerEmptyGap);
  QLabel* text = emptyStateText(
      isLoadingVideo_ ? QStringLiteral("正在加载影片…") : QStringLiteral("暂无正在播放的影片"),
      "playerWindowEmptyText", emptyState_);
  setThemedFont(text, *services_.theme, metrics::kPlayerEmptyTextSize);
  setThemedLabelColor(text, *services_.theme, &DesktopThemeColors::textPrimary);
  column->addWidget(text);
  if (!isLoadingVideo_) {
    column->addSpacing(metrics::kPlayerEmptyHintGap);
    QLabel* hint =
        emptyStateText(QStringLiteral("请从主窗口选择影片"), "playerWindowEmptyHint", emptyState_);
    setThemedFont(hint, *services_.theme, metrics::kPlayerEmptyHintSize);
    setThemedLabelColor(hint, *services_.theme, &DesktopThemeColors::textHint);
    column->addWidget(hint);
  }
  content_->addWidget(emptyState_);
  content_->setCurrentWidget(emptyState_);
}

QCoro::Task<void> PlayerWindowScreen::endOfFrame() {
  return platform::delay(std::chrono::milliseconds(0));
}

void PlayerWindowScreen::toggleMaximize() {
  auto* controller = window();
  if (!controller) return;
  if (isMaximized_) {
    controller->restore();
  } else {
    controller->maximize();
  }
}

// ---- logging ----

void PlayerWindowScreen::logInfo(const QString& message, Json fields) {
  if (!services_.log) return;
  platform::fireAndForget(services_.log->info(message, std::move(fields)), message);
}

void PlayerWindowScreen::logError(const QString& message, std::exception_ptr error, Json fields) {
  if (!services_.log) return;
  platform::fireAndForget(
      services_.log->error(message, error, std::nullopt, std::move(fields)), message);
}

void PlayerWindowScreen::diagnostic(const QString& message, Json fields, bool warning) const {
  if (services_.auth) services_.auth->diagnostic(message, std::move(fields), warning);
}

// ---- session ----

bool PlayerWindowScreen::hasAccessToken() const {
  return services_.auth && services_.auth->accessToken() &&
         !services_.auth->accessToken()->isEmpty();
}

void PlayerWindowScreen::onAuthStateChanged() {
  const bool before = wasLoggedIn_;
  const bool loggedIn = hasAccessToken();
  if (loggedIn) wasLoggedIn_ = true;
  diagnostic(QStringLiteral("播放窗口认证状态变化"), authChangeFields(loggedIn, before, wasLoggedIn_));
  rebuild();
}

QCoro::Task<void> PlayerWindowScreen::handleUnauthorized() {
  const AliveToken alive = lifetime_.token();
  const bool remembered = wasLoggedIn_;
  diagnostic(QStringLiteral("播放窗口未授权回调开始"),
             unauthorizedStartFields(remembered, hasAccessToken()), true);
  if (services_.auth) {
    QCoro::Task<void> reloading = services_.auth->reloadFromStorage();
    co_await std::move(reloading);
  }
  if (!alive) co_return;
  if (hasAccessToken()) {
    wasLoggedIn_ = true;
    diagnostic(QStringLiteral("播放窗口reload后恢复凭据"), restoredFields());
    co_return;
  }
  wasLoggedIn_ = false;
  if (!remembered || unauthorizedDialogShowing_ || !mounted()) {
    diagnostic(QStringLiteral("播放窗口未授权对话框未显示"),
               unauthorizedSkipFields(remembered, unauthorizedDialogShowing_, mounted()), true);
    co_return;
  }
  diagnostic(QStringLiteral("播放窗口显示未授权对话框"), dialogShownFields(), true);
  unauthorizedDialogShowing_ = true;
  std::optional<int> pressed;
  try {
    QCoro::Task<std::optional<int>> dialog =
        showSessionEndedDialog(this, *services_.theme, services_.auth);
    pressed = co_await std::move(dialog);
  } catch (...) {
    pressed.reset();
  }
  if (!alive) co_return;
  unauthorizedDialogShowing_ = false;
  if (pressed == kSessionEndedRelogin) {
    QCoro::Task<void> login = openLogin();
    co_await std::move(login);
  }
}

// ---- sign-in page ----

QCoro::Task<void> PlayerWindowScreen::openLogin() {
  if (!mounted() || !services_.createLoginPage) return playerScreenNothing();
  platform::Completion<void> left;
  openLogins_.push_back(left);
  auto holder = std::make_shared<QPointer<QWidget>>();
  auto leave = [this, alive = lifetime_.token(), holder, left]() mutable {
    if (alive && *holder) {
      QWidget* page = holder->data();
      pages_->removeWidget(page);
      pages_->setCurrentWidget(home_);
      if (inputs_.observer) inputs_.observer->didPop(page, home_);
      page->hide();
      page->deleteLater();
      std::erase(openLogins_, left);
    }
    holder->clear();
    left.complete();
  };
  LoginPanelInputs inputs;
  inputs.appName = inputs_.appName;
  inputs.onLoginSuccess = [leave]() mutable -> QCoro::Task<void> {
    // The sign-in page is the top page, so there is always a page to go back to.
    leave();
    return playerScreenNothing();
  };
  inputs.onClose = [leave]() mutable { leave(); };
  // A full page with the panel in its middle, as large as the main window's
  // sign-in dialog.
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("playerLoginPage"));
  QWidget* panel = services_.createLoginPage(std::move(inputs), page);
  if (!panel) {
    delete page;
    left.complete();
    return playerScreenNothing();
  }
  panel->setFixedSize(metrics::kLoginPanelWidth, metrics::kLoginPanelHeight);
  auto* centring = new QGridLayout(page);
  centring->setContentsMargins(0, 0, 0, 0);
  centring->addWidget(panel, 0, 0, Qt::AlignCenter);
  *holder = page;
  pages_->addWidget(page);
  pages_->setCurrentWidget(page);
  if (inputs_.observer) inputs_.observer->didPush(page, home_);
  return awaitDone(left);
}

QCoro::Task<void> PlayerWindowScreen::awaitDone(platform::Completion<void> done) { co_await done; }

}  // namespace vorn
