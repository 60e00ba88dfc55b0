// The player's options (rate, aspect ratio, fit), its stored preferences, the
// options sheet and the audio and subtitle track pickers with the remembered
// track choice.
#include <QDir>
#include <QVBoxLayout>
#include <cmath>

#include "app/services/player/player_debug.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/features/player/playback_options_sheet.h"
#include "app/features/player/player_modal.h"
#include "app/features/player/track_picker_sheet.h"
#include "app/features/player/video_player_support.h"
#include "app/features/player/video_player_widget.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"
#include "platform/media/video_view.h"

namespace vorn {

namespace {

constexpr const char* kPlayerRateKey = "desktop_video_rate";
constexpr const char* kPlayerVolumeKey = "desktop_video_volume";
constexpr const char* kPlayerAspectKey = "desktop_video_aspect_ratio";
constexpr const char* kPlayerFitKey = "desktop_video_fit";
constexpr const char* kPlayerScreenshotFolderKey = "desktop_screenshot_directory";
constexpr const char* kPlayerShortcutsKey = "desktop_player_shortcuts";
constexpr const char* kPlayerAudioTrackKey = "desktop_audio_track_id";
constexpr const char* kPlayerSubtitleTrackKey = "desktop_subtitle_track_id";
// The engine refuses rates above this one.
constexpr double kPlayerMaxRate = 100.0;

void ignorePlayerPreferenceFailure(std::exception_ptr) {}

QString playerFitName(platform::VideoFit fit) {
  switch (fit) {
    case platform::VideoFit::Cover:
      return QStringLiteral("cover");
    case platform::VideoFit::Fill:
      return QStringLiteral("fill");
    case platform::VideoFit::Contain:
      break;
  }
  return QStringLiteral("contain");
}

std::optional<platform::VideoFit> playerFitOf(const QString& name) {
  if (name == QLatin1String("contain")) return platform::VideoFit::Contain;
  if (name == QLatin1String("cover")) return platform::VideoFit::Cover;
  if (name == QLatin1String("fill")) return platform::VideoFit::Fill;
  return std::nullopt;
}

// A stored number, real or whole.
std::optional<double> playerPreferenceNumber(const SharedPreferences& store, const char* key) {
  const std::optional<vorn::Json> value = store.get(key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<QString> playerPreferenceText(const SharedPreferences& store, const char* key) {
  const std::optional<vorn::Json> value = store.get(key);
  if (!value || !value->is_string()) return std::nullopt;
  return QString::fromStdString(value->get<std::string>());
}

bool acceptedPlayerRate(const std::optional<double>& rate) {
  return rate && *rate > 0 && *rate <= kPlayerMaxRate;
}

bool acceptedPlayerVolume(const std::optional<double>& volume) {
  return volume && *volume >= 0 && *volume <= 100;
}

// The stored key table laid over `shortcuts`: an existing action keeps its
// place, a new one is appended; anything but a JSON object changes nothing.
PlayerShortcutMap overlaidShortcuts(PlayerShortcutMap shortcuts, const QString& text) {
  const std::optional<vorn::Json> stored = tryParseJson(text.toStdString());
  if (!stored || !stored->is_object()) return shortcuts;
  for (const auto& [action, value] : stored->items()) {
    const QString keyName = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                              : QString::fromStdString(value.dump());
    assignPlayerShortcut(shortcuts, QString::fromStdString(action), keyName);
  }
  return shortcuts;
}

std::string shortcutsJsonText(const PlayerShortcutMap& shortcuts) {
  vorn::Json object = vorn::Json::object();
  for (const auto& [action, keyName] : shortcuts) {
    object[action.toStdString()] = keyName.toStdString();
  }
  return object.dump();
}

QCoro::Task<void> setPlayerTrack(platform::MediaPlayer& engine, bool audio, QString trackId) {
  if (audio) {
    co_await engine.setAudioTrack(trackId);
  } else {
    co_await engine.setSubtitleTrack(trackId);
  }
}

std::optional<platform::MediaTrack> playerTrackWithId(const QList<platform::MediaTrack>& tracks,
                                                const QString& id) {
  for (const auto& track : tracks) {
    if (track.id == id) return track;
  }
  return std::nullopt;
}

}  // namespace

// Preferences.

VideoPlayerWidget::Pending VideoPlayerWidget::_loadPreferences() {
  Pending done;
  QCoro::Task<void> loading = _loadPreferencesNow(done);
  return done;
}

QCoro::Task<void> VideoPlayerWidget::_loadPreferencesNow(Pending done) {
  const StateRef state = state_;
  DesktopPreferences* preferences = environment_.preferences;
  if (!preferences) {
    options_->markLoaded();
    done.complete();
    co_return;
  }
  try {
    QCoro::Task<SharedPreferences> opening = SharedPreferences::getInstance(*preferences);
    const SharedPreferences store = co_await std::move(opening);
    const std::optional<double> rate = playerPreferenceNumber(store, kPlayerRateKey);
    const std::optional<double> volume = playerPreferenceNumber(store, kPlayerVolumeKey);
    const std::optional<QString> aspect = playerPreferenceText(store, kPlayerAspectKey);
    const std::optional<QString> fit = playerPreferenceText(store, kPlayerFitKey);
    const std::optional<QString> folder = playerPreferenceText(store, kPlayerScreenshotFolderKey);
    const std::optional<QString> shortcuts = playerPreferenceText(store, kPlayerShortcutsKey);
    if (!state->_disposed) {
      if (shortcuts) keys_.setShortcuts(overlaidShortcuts(keys_.shortcuts(), *shortcuts));
      if (folder && !folder->isEmpty() && QDir(*folder).exists()) {
        options_->setScreenshotDirectory(*folder);
      }
      if (acceptedPlayerVolume(volume)) state->_volume = *volume;
      options_->markLoaded();
      if (acceptedPlayerRate(rate)) state->_rate = *rate;
      if (aspect && !aspect->isEmpty()) options_->setAspectRatio(*aspect);
      if (fit && playerFitOf(*fit)) options_->setVideoFit(*playerFitOf(*fit));
      _rebuild();
      const PlayerRef player = state->_player;
      if (player && acceptedPlayerRate(rate)) {
        const double value = *rate;
        Pending setting = _runPlayerOperation(
            player, [value](platform::MediaPlayer& engine) { return engine.setRate(value); });
        co_await setting;
      }
      if (player && !state->_disposed && acceptedPlayerVolume(volume)) {
        const double value = *volume;
        Pending setting = _runPlayerOperation(
            player, [value](platform::MediaPlayer& engine) { return engine.setVolume(value); });
        co_await setting;
      }
    }
  } catch (...) {
    // What was applied stays; the rest keeps its start values.
  }
  done.complete();
}

QCoro::Task<void> VideoPlayerWidget::_savePreferences() {
  DesktopPreferences* preferences = environment_.preferences;
  const StateRef state = state_;
  if (!preferences) co_return;
  const double rate = state->_rate;
  const double volume = state->_volume;
  const QString aspect = options_->aspectRatio();
  const QString fit = playerFitName(options_->videoFit());
  const std::optional<QString> folder = options_->screenshotDirectory();
  const QString shortcuts = QString::fromStdString(shortcutsJsonText(keys_.shortcuts()));
  try {
    QCoro::Task<SharedPreferences> opening = SharedPreferences::getInstance(*preferences);
    SharedPreferences store = co_await std::move(opening);
    QCoro::Task<bool> writingRate = store.setDouble(kPlayerRateKey, rate);
    if (!co_await std::move(writingRate)) co_return;
    QCoro::Task<bool> writingVolume = store.setDouble(kPlayerVolumeKey, volume);
    if (!co_await std::move(writingVolume)) co_return;
    QCoro::Task<bool> writingAspect = store.setString(kPlayerAspectKey, aspect);
    if (!co_await std::move(writingAspect)) co_return;
    QCoro::Task<bool> writingFit = store.setString(kPlayerFitKey, fit);
    if (!co_await std::move(writingFit)) co_return;
    if (folder && !folder->isEmpty()) {
      QCoro::Task<bool> writingFolder = store.setString(kPlayerScreenshotFolderKey, *folder);
      if (!co_await std::move(writingFolder)) co_return;
    } else {
      QCoro::Task<bool> removingFolder = store.remove(kPlayerScreenshotFolderKey);
      if (!co_await std::move(removingFolder)) co_return;
    }
    QCoro::Task<bool> writingShortcuts = store.setString(kPlayerShortcutsKey, shortcuts);
    co_await std::move(writingShortcuts);
  } catch (...) {
    // The keys written before the failure stay written.
  }
}

// Options.

QCoro::Task<void> VideoPlayerWidget::_setRate(double rate) {
  const StateRef state = state_;
  const PlayerRef player = state->_player;
  if (state->_disposed || !player) co_return;
  try {
    Pending setting = _runPlayerOperation(
        player, [rate](platform::MediaPlayer& engine) { return engine.setRate(rate); });
    co_await setting;
  } catch (...) {
    co_return;  // refused by the engine: nothing changes
  }
  if (state->_disposed) co_return;
  state->_rate = rate;
  _rebuild();
  QCoro::Task<void> saving = _savePreferences();
  co_await std::move(saving);
}

QCoro::Task<void> VideoPlayerWidget::_setAspectRatio(QString aspectRatio) {
  const StateRef state = state_;
  if (state->_disposed) co_return;
  options_->setAspectRatio(aspectRatio);
  _rebuild();
  QCoro::Task<void> saving = _savePreferences();
  co_await std::move(saving);
}

QCoro::Task<void> VideoPlayerWidget::_setVideoFit(platform::VideoFit fit) {
  const StateRef state = state_;
  if (state->_disposed) co_return;
  options_->setVideoFit(fit);
  _rebuild();
  QCoro::Task<void> saving = _savePreferences();
  co_await std::move(saving);
}

namespace {

// Width and height from the video parameters, else from the size reports.
std::pair<std::optional<int>, std::optional<int>> playerPictureSize(
    const VideoPlayerWidgetState& s) {
  std::optional<int> width = s._videoParams.width ? s._videoParams.width : s._videoWidth;
  std::optional<int> height = s._videoParams.height ? s._videoParams.height : s._videoHeight;
  return {width, height};
}

}  // namespace

std::optional<double> VideoPlayerWidget::selectedAspectRatio() const {
  const QString& ratio = options_->aspectRatio();
  if (ratio == QLatin1String("16:9")) return 16.0 / 9.0;
  if (ratio == QLatin1String("4:3")) return 4.0 / 3.0;
  if (ratio == QLatin1String("21:9")) return 21.0 / 9.0;
  if (ratio == QStringLiteral("原始")) {
    const auto [width, height] = playerPictureSize(*state_);
    if (width && height && *height > 0) return static_cast<double>(*width) / *height;
  }
  return std::nullopt;
}

QString VideoPlayerWidget::resolutionText() const {
  const auto [width, height] = playerPictureSize(*state_);
  if (!width || !height || *width < 1 || *height < 1) return QStringLiteral("分辨率未知");
  return QString::number(*width) + u'x' + QString::number(*height);
}

void VideoPlayerWidget::_applyViewSettings() {
  platform::VideoViewSettings settings;
  settings.fit = options_->videoFit();
  settings.fillColor = Qt::black;
  settings.alignment = QPointF(0, 0);
  settings.aspectRatio = selectedAspectRatio();
  settings.filterQuality = platform::FilterQuality::Low;
  settings.keepDisplayAwake = true;
  settings.pauseInBackground = true;
  settings.resumeInForeground = false;
  platform::SubtitleViewSettings& subtitles = settings.subtitles;
  subtitles.visible = true;
  subtitles.fontSize = 32;
  subtitles.bold = false;
  subtitles.color = QColor(Qt::white);
  subtitles.backgroundColor = QColor::fromRgba(0xAA000000);
  subtitles.letterSpacing = 0;
  subtitles.wordSpacing = 0;
  subtitles.lineHeight = 1.4;
  subtitles.alignment = Qt::AlignHCenter;
  subtitles.padding = QMarginsF(16, 0, 16, 24);
  if (!(settings == view_->settings())) view_->setSettings(settings);
}

void VideoPlayerWidget::_showPlaybackOptions() {
  if (state_->_disposed) return;
  auto* modal = new PlayerModal(this, PlayerModal::Placement::bottom, 560,
                                QStringLiteral("playbackOptionsModal"));
  const QPointer<VideoPlayerWidget> self(this);
  const QPointer<PlayerModal> sheet(modal);
  PlaybackOptionsSheet::Values values{state_->_rate, options_->aspectRatio(),
                                      options_->videoFit(), resolutionText(),
                                      options_->screenshotDirectory()};
  PlaybackOptionsSheet::Actions actions;
  actions.chooseRate = [self, sheet](double rate) {
    if (sheet) sheet->dismiss();
    if (self) {
      platform::fireAndForget(self->_setRate(rate), QStringLiteral("播放器倍速"),
                              ignorePlayerPreferenceFailure);
    }
  };
  actions.chooseAspectRatio = [self, sheet](QString ratio) {
    if (sheet) sheet->dismiss();
    if (self) {
      platform::fireAndForget(self->_setAspectRatio(std::move(ratio)),
                              QStringLiteral("播放器画面比例"), ignorePlayerPreferenceFailure);
    }
  };
  actions.chooseFit = [self, sheet](platform::VideoFit fit) {
    if (sheet) sheet->dismiss();
    if (self) {
      platform::fireAndForget(self->_setVideoFit(fit), QStringLiteral("播放器画面填充"),
                              ignorePlayerPreferenceFailure);
    }
  };
  actions.chooseScreenshotDirectory = [self] {
    if (self) {
      platform::fireAndForget(self->_chooseScreenshotDirectory(),
                              QStringLiteral("播放器截图目录"), ignorePlayerPreferenceFailure);
    }
  };
  actions.openShortcuts = [self, sheet] {
    if (sheet) sheet->dismiss();
    if (self) self->_showShortcutSettings();
  };
  auto* layout = new QVBoxLayout(modal->panel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new PlaybackOptionsSheet(std::move(values), std::move(actions),
                                             environment_.theme, modal->panel()));
  surfaces_.holdUntil(modal, &PlayerModal::dismissed);
  modal->open();
}

// Tracks.

QString VideoPlayerWidget::_trackLabel(const std::optional<QString>& title,
                                       const std::optional<QString>& language, int index) {
  if (title && !title->trimmed().isEmpty()) return title->trimmed();
  if (language && !language->trimmed().isEmpty()) return language->trimmed();
  return QStringLiteral("轨道 ") + QString::number(index + 1);
}

void VideoPlayerWidget::_showAudioTracks() {
  if (state_->_disposed || !state_->_player || _selectableAudioTracks().size() < 2) return;
  _showTrackSheet(true);
}

void VideoPlayerWidget::_showSubtitleTracks() {
  if (state_->_disposed || !state_->_player || _selectableSubtitleTracks().isEmpty()) return;
  _showTrackSheet(false);
}

void VideoPlayerWidget::_showTrackSheet(bool audio) {
  const PlayerRef player = state_->_player;
  auto* modal = new PlayerModal(this, PlayerModal::Placement::bottom, 560,
                                audio ? QStringLiteral("audioTrackSheet")
                                      : QStringLiteral("subtitleTrackSheet"));
  const QPointer<VideoPlayerWidget> self(this);
  const QPointer<PlayerModal> sheet(modal);
  const QString current =
      audio ? player->state().audioTrackId : player->state().subtitleTrackId;
  auto* content = new TrackPickerSheet(
      audio ? PlayerBarIcon::audioTrack : PlayerBarIcon::subtitles,
      audio ? QStringLiteral("音频轨道") : QStringLiteral("字幕轨道"),
      audio ? _selectableAudioTracks() : _selectableSubtitleTracks(), current, !audio,
      [self, sheet, player, audio](QString trackId) {
        if (sheet) sheet->dismiss();
        if (!self) return;
        platform::fireAndForget(self->_applyChosenTrack(player, audio, std::move(trackId)),
                                QStringLiteral("播放器轨道选择"), ignorePlayerPreferenceFailure);
      },
      modal->panel());
  auto* layout = new QVBoxLayout(modal->panel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  surfaces_.holdUntil(modal, &PlayerModal::dismissed);
  modal->open();
}

QCoro::Task<void> VideoPlayerWidget::_applyChosenTrack(PlayerRef player, bool audio,
                                                       QString trackId) {
  const StateRef state = state_;
  if (state->_disposed || state->_player != player) co_return;
  Pending setting = _runPlayerOperation(player, [audio, trackId](platform::MediaPlayer& engine) {
    return setPlayerTrack(engine, audio, trackId);
  });
  co_await setting;
  if (state->_disposed) co_return;
  QCoro::Task<void> saving = audio ? _saveTrackPreference(trackId, std::nullopt)
                                   : _saveTrackPreference(std::nullopt, trackId);
  co_await std::move(saving);
}

QCoro::Task<void> VideoPlayerWidget::_saveTrackPreference(std::optional<QString> audioTrackId,
                                                          std::optional<QString> subtitleTrackId) {
  DesktopPreferences* preferences = environment_.preferences;
  if (!preferences) co_return;
  try {
    QCoro::Task<SharedPreferences> opening = SharedPreferences::getInstance(*preferences);
    SharedPreferences store = co_await std::move(opening);
    if (audioTrackId) {
      QCoro::Task<bool> writing = store.setString(kPlayerAudioTrackKey, *audioTrackId);
      co_await std::move(writing);
    }
    if (subtitleTrackId) {
      QCoro::Task<bool> writing = store.setString(kPlayerSubtitleTrackKey, *subtitleTrackId);
      co_await std::move(writing);
    }
  } catch (...) {
  }
}

void VideoPlayerWidget::_restoreTrackPreferences(const PlayerRef& player,
                                                 const platform::MediaTracks& tracks) {
  State& s = *state_;
  if (s._trackPreferencesRestored || s._disposed) return;
  if (video_player_support::selectableTracks(tracks.audio).isEmpty() &&
      video_player_support::selectableTracks(tracks.subtitle).isEmpty()) {
    return;  // a later report tries again
  }
  s._trackPreferencesRestored = true;
  platform::fireAndForget(_restoreTrackPreferencesNow(player, tracks),
                          QStringLiteral("播放器轨道恢复"), ignorePlayerPreferenceFailure);
}

QCoro::Task<void> VideoPlayerWidget::_restoreTrackPreferencesNow(PlayerRef player,
                                                                 platform::MediaTracks tracks) {
  const StateRef state = state_;
  DesktopPreferences* preferences = environment_.preferences;
  if (!preferences) co_return;
  const int mediaGeneration = state->_switching.mediaGeneration();
  const auto current = [state, player, mediaGeneration] {
    return !state->_disposed && state->_player == player &&
           state->_switching.mediaGeneration() == mediaGeneration;
  };
  try {
    QCoro::Task<SharedPreferences> opening = SharedPreferences::getInstance(*preferences);
    const SharedPreferences store = co_await std::move(opening);
    if (!current()) co_return;
    const std::optional<QString> audioId = store.getString(kPlayerAudioTrackKey);
    const std::optional<QString> subtitleId = store.getString(kPlayerSubtitleTrackKey);
    if (audioId) {
      if (const auto track =
              playerTrackWithId(video_player_support::selectableTracks(tracks.audio), *audioId)) {
        const QString id = track->id;
        Pending setting = _runPlayerOperation(
            player, [id](platform::MediaPlayer& engine) { return engine.setAudioTrack(id); });
        co_await setting;
        if (!current()) co_return;
      }
    }
    if (!subtitleId) co_return;
    std::optional<QString> subtitle;
    if (*subtitleId == QLatin1String("no")) {
      subtitle = QStringLiteral("no");
    } else if (const auto track = playerTrackWithId(
                   video_player_support::selectableTracks(tracks.subtitle), *subtitleId)) {
      subtitle = track->id;
    }
    if (subtitle) {
      const QString id = *subtitle;
      Pending setting = _runPlayerOperation(
          player, [id](platform::MediaPlayer& engine) { return engine.setSubtitleTrack(id); });
      co_await setting;
    }
  } catch (...) {
  }
}

}  // namespace vorn
