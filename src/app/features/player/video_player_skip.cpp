// Opening and ending skip: the settings of the component's video, the skip
// rule run on each position, the two buttons over the picture and the
// settings dialog.
#include <QVBoxLayout>
#include <algorithm>

#include "app/services/player/player_clock.h"
#include "app/services/player/player_debug.h"
#include "app/services/player/video_skip_settings_service.h"
#include "app/theme/player_window_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/features/player/player_layers.h"
#include "app/features/player/player_modal.h"
#include "app/features/player/skip_button.h"
#include "app/features/player/skip_settings_dialog.h"
#include "app/features/player/video_player_danmaku.h"
#include "app/features/player/video_player_widget.h"
#include "app/ui/modal_overlay.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"

namespace vorn {

namespace {

constexpr std::chrono::milliseconds kSkipOpeningWindow{30'000};
constexpr int kSkipFailureMessageMs = 4000;

QString trimmedVideoIdOf(const VideoPlayerParameters& parameters) {
  return parameters.videoId.value_or(QString()).trimmed();
}

std::optional<QString> skipFileIdOf(const QString& trimmedId) {
  return trimmedId.isEmpty() ? std::nullopt : std::optional<QString>(trimmedId);
}

// A dialog of the window (the sign-in prompt, say) or of a player in it is shown.
bool dialogOpenIn(const QWidget* window) {
  const auto shown = [](const QWidget* dialog) { return dialog->isVisible(); };
  const QList<ModalOverlay*> overlays = window->findChildren<ModalOverlay*>();
  const QList<PlayerModal*> modals = window->findChildren<PlayerModal*>();
  return std::any_of(overlays.begin(), overlays.end(), shown) ||
         std::any_of(modals.begin(), modals.end(), shown);
}

}  // namespace

VideoPlayerWidget::Pending VideoPlayerWidget::_loadSkipConfig() {
  Pending done;
  QCoro::Task<void> loading = _loadSkipConfigNow(trimmedVideoIdOf(parameters_), done);
  return done;
}

QCoro::Task<void> VideoPlayerWidget::_loadSkipConfigNow(QString videoId, Pending done) {
  const StateRef state = state_;
  const std::shared_ptr<VideoSkipSettingsService> service = environment_.skipSettings;
  if (!service) {
    done.complete();
    co_return;
  }
  try {
    QCoro::Task<VideoSkipSettings> loading = service->load(skipFileIdOf(videoId));
    const VideoSkipSettings settings = co_await std::move(loading);
    if (!state->_disposed && trimmedVideoIdOf(parameters_) == videoId) {
      skip_->setSettings(settings);
      _rebuild();
    }
  } catch (...) {
    qCDebug(lcPlayer).noquote() << QStringLiteral("加载跳过设置失败: ") +
                                       platform::errorText(std::current_exception());
  }
  done.complete();
}

void VideoPlayerWidget::_startSkipOpeningWindow() {
  skip_->openOpeningWindow(environment_.clock->now() + kSkipOpeningWindow);
  skip_->keepOpeningTimer(
      environment_.clock->startTimer(kSkipOpeningWindow, [self = QPointer(this)] {
        if (self && !self->state_->_disposed) self->_rebuild();
      }));
}

// The rule knows nothing of live mode: a channel has no video id, so the window's default
// lengths apply and the opening button shows for the first 30 s of each channel.
void VideoPlayerWidget::_runSkipRule(qint64 positionMs) {
  State& s = *state_;
  VideoPlayerReportState& reports = s._reports;
  VideoPlayerSkipState& skip = *skip_;
  const VideoSkipSettings& settings = skip.settings();
  const bool hasOpening = settings.openingSeconds > 0;
  if (!settings.autoSkipOpening && hasOpening && !skip.openingVisibleUntil() &&
      reports.positionMs() > 0) {
    _startSkipOpeningWindow();
  }
  const qint64 wholeSeconds = positionMs / 1000;
  if (!skip.openingSkipped() && settings.autoSkipOpening && hasOpening && wholeSeconds >= 1 &&
      wholeSeconds < settings.openingSeconds) {
    skip.markOpeningSkipped();
    const std::chrono::microseconds target = std::chrono::seconds(settings.openingSeconds);
    _runPlayerOperation(s._player,
                        [target](platform::MediaPlayer& engine) { return engine.seek(target); });
  }
  const qint64 endingMs = qint64(settings.endingSeconds) * 1000;
  const qint64 remainingMs = reports.durationMs() - reports.positionMs();
  const std::optional<MediaCallbacks>& callbacks = s._switching.callbacks();
  const bool hasNext = callbacks && callbacks->hasNextEpisode;
  if (!skip.endingSkipped() && settings.autoSkipEnding && settings.endingSeconds > 0 &&
      reports.durationMs() > endingMs && reports.positionMs() > 0 && hasNext && remainingMs > 0 &&
      remainingMs <= endingMs) {
    skip.markEndingSkipped();
    reports.markCompletionHandled();
    const std::function<void()> next = callbacks->onNextEpisode;
    if (!s._disposed && next) next();
  }
}

// A skip only ever moves forwards: at or past the opening's end (after a resume mid-video,
// say) there is nothing to skip, and the button stays hidden.
bool VideoPlayerWidget::_insideOpening() const {
  const qint64 positionMs = state_->_reports.positionMs();
  return positionMs > 0 && positionMs < qint64(skip_->settings().openingSeconds) * 1000;
}

bool VideoPlayerWidget::_shouldShowSkipOpening() const {
  const VideoPlayerSkipState& skip = *skip_;
  const std::optional<VideoPlayerSkipState::TimePoint>& until = skip.openingVisibleUntil();
  return !skip.settings().autoSkipOpening && !skip.openingSkipped() &&
         skip.settings().openingSeconds > 0 && _insideOpening() && until &&
         environment_.clock->now() < *until;
}

bool VideoPlayerWidget::_skipButtonShown() const {
  return (skipOpeningButton_ && !skipOpeningButton_->isHidden()) ||
         (skipEndingButton_ && !skipEndingButton_->isHidden());
}

bool VideoPlayerWidget::_shouldShowSkipEnding() const {
  const VideoPlayerReportState& reports = state_->_reports;
  const int endingSeconds = skip_->settings().endingSeconds;
  const qint64 remainingMs = reports.durationMs() - reports.positionMs();
  return !skip_->endingSkipped() && endingSeconds > 0 && parameters_.hasNextEpisode &&
         reports.durationMs() > 0 && remainingMs > 0 && remainingMs <= qint64(endingSeconds) * 1000;
}

void VideoPlayerWidget::_skipOpening() {
  State& s = *state_;
  if (!s._player || s._disposed || !_insideOpening()) return;
  skip_->markOpeningSkipped();
  skip_->closeOpeningWindow();
  const std::chrono::microseconds target = std::chrono::seconds(skip_->settings().openingSeconds);
  _runPlayerOperation(s._player,
                      [target](platform::MediaPlayer& engine) { return engine.seek(target); });
  _rebuild();
}

void VideoPlayerWidget::_skipEnding() {
  State& s = *state_;
  if (s._disposed) return;
  skip_->markEndingSkipped();
  s._reports.markCompletionHandled();
  const std::function<void()> next =
      s._switching.callbacks() ? s._switching.callbacks()->onNextEpisode : std::function<void()>();
  _rebuild();
  if (next) next();
}

void VideoPlayerWidget::_followFontSettings(const ThemeController& theme) {
  layers_->followFontSettings(theme);
  for (QWidget* skip : {skipOpeningButton_, skipEndingButton_}) {
    setThemedFont(skip, theme, SkipButton::kTextSize, SkipButton::kTextWeight);
  }
  // Sized and placed again for the new text.
  connect(&theme, &ThemeController::changed, this, [this] { _updateSkipButtons(); });
}

void VideoPlayerWidget::_updateSkipButtons() {
  if (!skipOpeningButton_ || !skipEndingButton_) return;
  const bool windowed = !_isPlayerFullscreen();
  skipOpeningButton_->setVisible(windowed && _shouldShowSkipOpening());
  skipEndingButton_->setVisible(windowed && _shouldShowSkipEnding());
  skipOpeningButton_->adjustSize();
  skipEndingButton_->adjustSize();
  skipOpeningButton_->move(width() - 12 - skipOpeningButton_->width(), 12);
  skipEndingButton_->move(width() - 12 - skipEndingButton_->width(),
                          height() - 80 - skipEndingButton_->height());
  skipOpeningButton_->raise();
  skipEndingButton_->raise();
  if (!danmaku_) return;
  std::vector<QRect> shown;
  for (const QWidget* skip : {skipOpeningButton_, skipEndingButton_}) {
    if (!skip->isHidden()) shown.push_back(skip->geometry());
  }
  danmaku_->keepClearOf(shown);
}

void VideoPlayerWidget::_showSkipSettingsDialog() {
  platform::fireAndForget(_showSkipSettingsDialogNow(), QStringLiteral("跳过设置对话框"),
                          [](std::exception_ptr) {});
}

QCoro::Task<void> VideoPlayerWidget::_showSkipSettingsDialogNow() {
  const StateRef state = state_;
  if (!environment_.skipSettings) co_return;
  if (skip_->settingsLoad()) {
    const Pending loading = *skip_->settingsLoad();
    co_await loading;  // never fails
  }
  if (state->_disposed) co_return;
  const VideoSkipSettings& current = skip_->settings();
  const bool autoSkip = current.autoSkipOpening && current.autoSkipEnding;
  _openSkipSettingsDialog(trimmedVideoIdOf(parameters_),
                          {current.openingSeconds, current.endingSeconds, autoSkip, autoSkip});
}

// "保存" closes the dialog at once and the file is written behind it, so the keys are the
// player's again meanwhile. It closes before the writing starts: a write that fails at once
// finds no dialog of its own still open.
void VideoPlayerWidget::_openSkipSettingsDialog(const QString& videoId,
                                                const VideoSkipSettings& shown) {
  auto* modal = new PlayerModal(this, PlayerModal::Placement::centre, metrics::kSkipDialogWidth,
                                QStringLiteral("skipSettingsModal"));
  const QPointer<VideoPlayerWidget> self(this);
  auto* dialog = new SkipSettingsDialog(
      environment_.theme, shown.openingSeconds, shown.endingSeconds,
      shown.autoSkipOpening && shown.autoSkipEnding,
      [self, videoId, modal = QPointer(modal)](VideoSkipSettings settings) {
        if (modal) modal->dismiss();
        if (!self) return;
        platform::fireAndForget(self->_saveSkipSettings(videoId, std::move(settings)),
                                QStringLiteral("跳过设置保存"), [](std::exception_ptr) {});
      },
      modal->panel());
  auto* layout = new QVBoxLayout(modal->panel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dialog);
  connect(dialog, &SkipSettingsDialog::closeRequested, modal, &PlayerModal::dismiss);
  surfaces_.holdUntil(modal, &PlayerModal::dismissed);
  modal->open();
}

// The new values take effect once stored. A failed save brings the dialog back with them, as if
// it had stayed open, under the message; unless the player moved on to another video or another
// dialog opened meanwhile, where the message alone tells of the failure.
QCoro::Task<void> VideoPlayerWidget::_saveSkipSettings(QString videoId,
                                                       VideoSkipSettings settings) {
  const StateRef state = state_;
  const QPointer<VideoPlayerWidget> self(this);
  const std::shared_ptr<VideoSkipSettingsService> service = environment_.skipSettings;
  if (!service) co_return;
  try {
    QCoro::Task<void> saving = service->save(skipFileIdOf(videoId), settings);
    co_await std::move(saving);
  } catch (...) {
    qCDebug(lcPlayer).noquote() << QStringLiteral("保存跳过设置失败: ") +
                                       platform::errorText(std::current_exception());
    if (!self || state->_disposed) co_return;
    _reportFailedSkipSave(videoId, settings);
    co_return;
  }
  if (!self || state->_disposed || trimmedVideoIdOf(parameters_) != videoId) co_return;
  skip_->setSettings(settings);
  skip_->rearm();
  if (!settings.autoSkipOpening) _startSkipOpeningWindow();
  _rebuild();
}

void VideoPlayerWidget::_reportFailedSkipSave(const QString& videoId,
                                              const VideoSkipSettings& settings) {
  const bool sameVideo = trimmedVideoIdOf(parameters_) == videoId;
  if (!sameVideo || surfaces_.anyOpen() || dialogOpenIn(window())) {
    layers_->showSnackBar(QStringLiteral("跳过片头片尾设置保存失败"), kSkipFailureMessageMs);
    return;
  }
  layers_->showSnackBar(QStringLiteral("保存失败，请重试"), kSkipFailureMessageMs);
  _openSkipSettingsDialog(videoId, settings);
}

}  // namespace vorn
