#include "app/features/player_window/player_window_app.h"

#include <QEvent>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/player/video_player_widget.h"
#include "app/features/player_window/player_window_pages.h"
#include "app/features/player_window/player_window_screen.h"
#include "app/services/player/player_fullscreen_observer.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/theme/theme_controller.h"
#include "app/ui/window_keys.h"
#include "platform/async/alive_token.h"
#include "platform/engine/engine.h"
#include "platform/media/video_view.h"
#include "platform/windows/window_controller.h"

namespace vorn {

namespace {

Typography playerWindowTypography(const DesktopFontScaleService& fonts) {
  return Typography{fonts.family(), fonts.weight(), infoOf(fonts.value()).factor};
}

}  // namespace

PlayerWindowApp::PlayerWindowApp(AppContext& context, Json video, QString appName,
                                 AdjustServices adjust, QWidget* parent)
    : QWidget(parent),
      context_(context),
      video_(std::move(video)),
      appName_(std::move(appName)) {
  setObjectName(QStringLiteral("playerWindowRoot"));
  setAttribute(Qt::WA_StyledBackground);
  // Keys nothing else holds are the player's.
  keys_ = new WindowKeys(this);
  keys_->setHome([this]() -> QWidget* {
    auto* page = screen_ ? qobject_cast<DetailScreen*>(screen_->page()) : nullptr;
    VideoPlayerWidget* player = page ? page->player() : nullptr;
    if (!player) return nullptr;
    QWidget* view = player->videoView();
    return view->focusProxy() ? view->focusProxy() : view;
  });
  theme_ = new ThemeController(this);
  theme_->setMode(ThemeMode::dark);
  theme_->setTypography(playerWindowTypography(context_.fontScale()));
  platform::WindowController* window = context_.engine()->windowController();
  if (window) window->setTitle(appName_ + QStringLiteral(" - 播放"));
  observer_ = std::make_unique<PlayerFullscreenObserver>(
      window ? window->window() : nullptr, QPointer<platform::WindowController>(window));

  connect(theme_, &ThemeController::changed, this, [this] { applyTheme(); });
  connect(&context_.fontScale(), &DesktopFontScaleService::typographyVersionChanged, this,
          [this] { theme_->setTypography(playerWindowTypography(context_.fontScale())); });
  applyTheme();
  context_.shell().dialogHost = DialogHost{this, theme_};
  context_.forget(loadThemeMode(), QStringLiteral("player theme mode"));
  context_.forget(context_.fontScale().load(), QStringLiteral("player font settings"));

  PlayerWindowScreenServices services = playerWindowScreenServicesOf(context_, *theme_);
  if (adjust) adjust(services);
  PlayerWindowScreen::Inputs inputs;
  inputs.video = video_.is_object() ? video_ : Json::object();
  inputs.appName = appName_;
  PlayerFullscreenObserver* observer = observer_.get();
  inputs.onExitFullscreen = [observer] { return observer->exitPlayerFullscreen(); };
  inputs.onThemeModeChanged = [this](QString mode) { applyThemeMode(mode); };
  inputs.onFontSettingsChanged = [this] { return reloadFontSettings(); };
  inputs.observer = observer;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  screen_ = new PlayerWindowScreen(std::move(inputs), std::move(services), this);
  layout->addWidget(screen_);
}

PlayerWindowApp::~PlayerWindowApp() {
  lifetime_.end();
  // Before the widgets: what they do as they go is no longer watched.
  delete keys_;
  keys_ = nullptr;
  if (context_.shell().dialogHost.widget == this) context_.shell().dialogHost = DialogHost{};
  // The screen goes before the observer it tells about its pages.
  delete screen_;
}

void PlayerWindowApp::applyThemeMode(const QString& mode) {
  const ThemeMode next = themeModeFromText(mode);
  if (next != theme_->mode()) theme_->setMode(next);
}

QCoro::Task<void> PlayerWindowApp::loadThemeMode() {
  const platform::AliveToken alive = lifetime_.token();
  QCoro::Task<std::optional<SharedPreferences>> opening =
      platform::whileAlive(alive, SharedPreferences::getInstance(context_.preferences()));
  const std::optional<SharedPreferences> preferences = co_await std::move(opening);
  if (!preferences || !alive) co_return;
  applyThemeMode(preferences->getString("desktop_theme_mode").value_or(QString()));
}

QCoro::Task<void> PlayerWindowApp::reloadFontSettings() {
  const platform::AliveToken alive = lifetime_.token();
  QCoro::Task<DesktopFontScale> loading = context_.fontScale().load();
  co_await platform::whileAlive(alive, std::move(loading));
}

void PlayerWindowApp::applyTheme() { AppTheme::applyToWindow(this, theme_->theme()); }

bool PlayerWindowApp::event(QEvent* event) {
  // Placed in its window: the window takes the theme too.
  if (event->type() == QEvent::ParentChange && theme_) applyTheme();
  return QWidget::event(event);
}

}  // namespace vorn
