#include "app/features/player/video_player_danmaku.h"

#include <QAbstractButton>
#include <algorithm>
#include <optional>
#include <utility>

#include "app/services/danmaku/danmaku_settings_service.h"
#include "app/theme/theme_controller.h"
#include "app/features/player/danmaku_overlay.h"
#include "app/features/player/danmaku_settings_dialog.h"
#include "app/features/player/danmaku_toggle_button.h"
#include "app/features/player/player_layers.h"
#include "app/features/player/video_player_widget.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/video_view.h"

namespace vorn {

namespace {

QCoro::Task<platform::HttpResponse> noApiFetch(QString) {
  throw platform::Error("danmaku API unavailable");
  co_return platform::HttpResponse{};
}

DanmakuService serviceWith(DanmakuService::ApiFetch apiFetch) {
  if (!apiFetch) apiFetch = noApiFetch;
  return DanmakuService(std::move(apiFetch),
                        [](QString uri) { return DanmakuService::fetchDirectBytes(std::move(uri)); });
}

}  // namespace

VideoPlayerDanmaku::VideoPlayerDanmaku(VideoPlayerWidget& player,
                                       DanmakuService::ApiFetch apiFetch,
                                       DanmakuSettingsService* settings,
                                       const ThemeController* theme)
    : player_(player),
      settingsService_(settings),
      theme_(theme),
      loader_(
          serviceWith(std::move(apiFetch)),
          [this] {
            const VideoPlayerParameters& parameters = player_.parameters();
            return DanmakuLoader::Source{parameters.danmakuVideoUrl.value_or(QString()),
                                         parameters.danmakuApiBase.value_or(QString()),
                                         parameters.useDanmakuCloudParse, parameters.isLive};
          },
          [this] { return mounted(); }) {
  if (!theme_) {
    ownTheme_ = std::make_unique<ThemeController>();
    theme_ = ownTheme_.get();
  }
  if (settingsService_) {
    settings_ = settingsService_->settings();
    connect(settingsService_, &DanmakuSettingsService::settingsChanged, this,
            [this](const DanmakuSettings& value) {
              if (mounted()) applySettings(value);
            });
    platform::fireAndForget(loadSettings(), QStringLiteral("danmaku settings load"));
  }
  setPlayerHeight(player_.playerHeight());
  connect(&player_, &VideoPlayerWidget::danmakuPositionChanged, this,
          [this](double seconds) { position().setValue(seconds); });
  connect(&player_, &VideoPlayerWidget::playerHeightChanged, this,
          &VideoPlayerDanmaku::setPlayerHeight);
  // The rate and the full-screen flag reach the overlay with the component's rebuilds.
  connect(&player_, &VideoPlayerWidget::stateChanged, this, &VideoPlayerDanmaku::syncOverlay);
  connect(player_.videoView(), &platform::VideoView::fullscreenChanged, this,
          &VideoPlayerDanmaku::syncOverlay);
  connect(&loader_, &DanmakuLoader::documentChanged, this, &VideoPlayerDanmaku::syncOverlay);
  // Comments are drawn in the window's font family, weight and text scale.
  connect(theme_, &ThemeController::changed, this, &VideoPlayerDanmaku::syncOverlay);
  syncOverlay();
}

VideoPlayerDanmaku::~VideoPlayerDanmaku() {
  loader_.dispose();
  lifetime_.end();
  if (overlay_) player_.setDanmakuLayer(nullptr);
}

DanmakuOverlay* VideoPlayerDanmaku::overlay() const { return overlay_; }

// The dialog counts the lines of the picture above the controls, where comments are shown.
void VideoPlayerDanmaku::setPlayerHeight(double height) {
  const PlayerLayers* layers = player_.findChild<PlayerLayers*>();
  playerHeight_.setValue(std::max(0.0, height - (layers ? layers->controlsRoom() : 0)));
}

bool VideoPlayerDanmaku::mounted() const { return !player_.state()._disposed; }

QCoro::Task<void> VideoPlayerDanmaku::loadSettings() {
  const platform::AliveToken alive = lifetime_.token();
  QPointer<DanmakuSettingsService> service = settingsService_;
  try {
    QCoro::Task<DanmakuSettings> loading = service->load();
    const DanmakuSettings loaded = co_await std::move(loading);
    if (!alive || !mounted()) co_return;
    applySettings(loaded);
  } catch (...) {
    // The window stays unloaded; the component keeps what it shows.
  }
}

void VideoPlayerDanmaku::applySettings(const DanmakuSettings& settings) {
  const bool switched = settings.enabled != settings_.enabled;
  settings_ = settings;
  syncOverlay();
  syncButtons();
  if (switched) emit enabledChanged(settings_.enabled);
}

void VideoPlayerDanmaku::syncOverlay() {
  if (!mounted()) return;
  if (!settings_.enabled) {
    if (overlay_) player_.setDanmakuLayer(nullptr);
    return;
  }
  const AppThemeData& theme = theme_->theme();
  DanmakuOverlayParameters parameters{loader_.document(), &loader_.position(), settings_,
                                      player_.videoView()->isFullscreen(), player_.state()._rate,
                                      DanmakuTypeface{theme.font(settings_.fontSize),
                                                      theme.typography.textScale}};
  if (overlay_) {
    overlay_->setParameters(std::move(parameters));
    syncKeepClear();
    return;
  }
  overlay_ = new DanmakuOverlay(std::move(parameters));
  overlay_->setObjectName(QStringLiteral("danmakuOverlay"));
  player_.setDanmakuLayer(overlay_);
  syncKeepClear();
}

void VideoPlayerDanmaku::keepClearOf(const std::vector<QRect>& areas) {
  keepClear_ = areas;
  syncKeepClear();
}

// The buttons lie on the component, the overlay inside its view: placed through the screen.
void VideoPlayerDanmaku::syncKeepClear() {
  if (!overlay_) return;
  std::vector<QRect> areas;
  for (const QRect& area : keepClear_) {
    areas.emplace_back(overlay_->mapFromGlobal(player_.mapToGlobal(area.topLeft())), area.size());
  }
  overlay_->setKeepClear(std::move(areas));
}

void VideoPlayerDanmaku::syncButtons() {
  const auto gone = [](const auto& pointer) { return pointer.isNull(); };
  pills_.removeIf(gone);
  settingsButtons_.removeIf(gone);
  for (const auto& pill : std::as_const(pills_)) pill->setOn(settings_.enabled);
  for (const auto& button : std::as_const(settingsButtons_)) button->setVisible(settings_.enabled);
}

QWidget* VideoPlayerDanmaku::buildToggleButton() {
  auto* pill = new DanmakuToggleButton(*theme_, settings_.enabled);
  pill->setObjectName(QStringLiteral("danmakuToggleButton"));
  pill->setFocusPolicy(Qt::NoFocus);  // the keys stay with the player
  connect(pill, &QAbstractButton::clicked, this, &VideoPlayerDanmaku::toggle);
  pills_.append(pill);
  return pill;
}

QWidget* VideoPlayerDanmaku::buildSettingsButton() {
  QAbstractButton* button = makeDanmakuSettingsButton(*theme_, nullptr);
  button->setFocusPolicy(Qt::NoFocus);
  // Not yet in the bar: showing it now would open it as a window of its own.
  if (!settings_.enabled) button->hide();
  connect(button, &QAbstractButton::clicked, this,
          [this, button] { showSettingsDialog(button->window()); });
  settingsButtons_.append(button);
  return button;
}

void VideoPlayerDanmaku::toggle() {
  if (!mounted() || !settingsService_) return;
  platform::fireAndForget(saveSettings(settings_.copyWith({.enabled = !settings_.enabled})),
                          QStringLiteral("danmaku toggle"));
}

QCoro::Task<void> VideoPlayerDanmaku::saveSettings(DanmakuSettings settings) {
  QPointer<DanmakuSettingsService> service = settingsService_;
  if (!service) co_return;
  QCoro::Task<void> saving = service->save(std::move(settings));
  co_await std::move(saving);
}

void VideoPlayerDanmaku::showSettingsDialog(QWidget* host) {
  if (!mounted() || !settingsService_) return;
  if (!host) host = player_.window();
  platform::fireAndForget(openDialog(host), QStringLiteral("danmaku settings dialog"));
}

// "确定" puts the value into effect and closes the dialog at once; the 13 writes (in the player
// window 13 relayed round trips) go on behind it, so the keys are the player's again meanwhile.
// When the writes fail, the dialog comes back with the confirmed value, as if it had stayed open.
QCoro::Task<void> VideoPlayerDanmaku::openDialog(QWidget* host) {
  const platform::AliveToken alive = lifetime_.token();
  const QPointer<QWidget> window(host);
  const QPointer<DanmakuSettingsService> service = settingsService_;
  DanmakuSettings shown = settings_;
  for (;;) {
    std::optional<DanmakuSettings> confirmed;
    {
      // Released when the dialog has closed, also when the player went meanwhile.
      const PlayerSurfaces::Hold open = player_.surfaces().hold();
      QCoro::Task<std::optional<DanmakuSettings>> showing =
          showDanmakuSettingsDialog(window, *theme_, std::move(shown), &playerHeight_);
      confirmed = co_await std::move(showing);
    }
    if (!confirmed || !service) co_return;
    try {
      QCoro::Task<void> saving = service->save(*confirmed);
      co_await std::move(saving);
      co_return;
    } catch (...) {
      // Nothing is said; the value stays in effect.
    }
    if (!alive || !mounted() || !window || !service) co_return;
    shown = std::move(*confirmed);
  }
}

}  // namespace vorn
