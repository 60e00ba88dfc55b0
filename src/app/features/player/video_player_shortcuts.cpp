// The player's keyboard: one dispatcher for key presses on the view, and the
// bindings the controls run on auto-repeat and for Esc and the media keys.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <algorithm>

#include "app/utils/ignore_failure.h"
#include "app/features/player/player_modal.h"
#include "app/features/player/player_shortcuts.h"
#include "app/features/player/shortcut_settings_dialog.h"
#include "app/features/player/video_player_widget.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

namespace {

bool focusIsInEditableText() {
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return !line->isReadOnly();
  if (auto* text = qobject_cast<QTextEdit*>(focus)) return !text->isReadOnly();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) return !plain->isReadOnly();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) return !spin->isReadOnly();
  return false;
}

bool isChannelKey(int key) { return key == Qt::Key_BracketLeft || key == Qt::Key_BracketRight; }

}  // namespace

// A key-down acts here once; auto-repeats and keys this ignores go on to the
// controls' bindings, so one press never runs an action twice.
bool VideoPlayerWidget::_handleKeyEvent(QKeyEvent& event) {
  // Typing in a text field of the page never reaches the player's bindings, nor does a key
  // meant for a sheet or dialog over the player.
  if (focusIsInEditableText() || surfaces_.anyOpen()) return true;
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
  if (isPhysicalEscape(event)) {
    if (!_isPlayerFullscreen()) return false;
    platform::fireAndForget(_exitFullscreenWithFocus(), QStringLiteral("播放器退出全屏"),
                            ignoreFailure);
    return true;
  }
  const int key = event.key();
  std::optional<QString> action = _shortcutActionForKey(key);
  const auto& shortcuts = keys_.shortcuts();
  const bool fullscreenOnF = std::any_of(shortcuts.begin(), shortcuts.end(), [](const auto& entry) {
    return entry.first == QLatin1String("fullscreen") && entry.second == QLatin1String("F");
  });
  if (isPhysicalF(event) && fullscreenOnF) action = QStringLiteral("fullscreen");
  if (!action) {
    if (parameters_.isLive && isChannelKey(key)) {
      _handleShortcut(key);
      return true;
    }
    return false;
  }
  const std::optional<QString> defaultKey = defaultShortcutKeyOf(*action);
  if (defaultKey) _handleShortcut(qtKeyOfShortcutName(*defaultKey));
  return true;
}

std::optional<QString> VideoPlayerWidget::_shortcutActionForKey(int qtKey) const {
  const QString name = shortcutKeyName(qtKey);
  for (const auto& [action, keyName] : keys_.shortcuts()) {
    if (keyName == name) return action;
  }
  return std::nullopt;
}

void VideoPlayerWidget::_handleShortcut(int qtKey) {
  State& s = *state_;
  if (s._disposed) return;
  const PlayerRef player = s._player;
  switch (qtKey) {
    case Qt::Key_Space:
      _handleManualPlayPause();
      return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const bool forward = qtKey == Qt::Key_Right;
      if (player) {
        using std::chrono::microseconds;
        const microseconds step = std::chrono::seconds(forward ? 5 : -5);
        const microseconds target = std::max(microseconds(0), player->state().position + step);
        _runPlayerOperation(player, [target](platform::MediaPlayer& engine) {
          return engine.seek(target);
        });
      }
      _showOperationMessage(forward ? QStringLiteral("快进 5 秒") : QStringLiteral("快退 5 秒"));
      return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const double present = player ? player->state().volume : 0.0;
      const double volume = std::clamp(present + (qtKey == Qt::Key_Up ? 5.0 : -5.0), 0.0, 100.0);
      if (player) {
        _runPlayerOperation(player, [volume](platform::MediaPlayer& engine) {
          return engine.setVolume(volume);
        });
      }
      _showOperationMessage(volumeMessage(volume));
      return;
    }
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight: {
      if (!parameters_.isLive) return;
      const bool previous = qtKey == Qt::Key_BracketLeft;
      const auto& change = previous ? parameters_.onPreviousChannel : parameters_.onNextChannel;
      if (change) change();
      _showOperationMessage(previous ? QStringLiteral("切换到上一频道")
                                     : QStringLiteral("切换到下一频道"));
      return;
    }
    case Qt::Key_F:
      platform::fireAndForget(_toggleFullscreenWithFocus(), QStringLiteral("播放器切换全屏"),
                              ignoreFailure);
      _showOperationMessage(QStringLiteral("切换全屏"));
      return;
    case Qt::Key_S:
      _takeScreenshot();
      return;
    default:
      return;
  }
}

std::vector<platform::KeyBinding> VideoPlayerWidget::_keyBindings() {
  std::vector<platform::KeyBinding> bindings;
  QList<int> claimed;
  for (const auto& [action, keyName] : keys_.shortcuts()) {
    const int key = qtKeyOfShortcutName(keyName);
    if (key == 0) continue;
    claimed.push_back(key);
    const std::optional<QString> defaultKey = defaultShortcutKeyOf(action);
    if (!defaultKey) continue;
    const int runs = qtKeyOfShortcutName(*defaultKey);
    bindings.push_back({key, [this, runs] { _handleShortcut(runs); }});
  }
  bindings.push_back({Qt::Key_Escape, [this] {
                        platform::fireAndForget(_exitFullscreenWithFocus(),
                                                QStringLiteral("播放器退出全屏"), ignoreFailure);
                      }});
  bindings.push_back({Qt::Key_MediaPlay, [this] { _handleManualPlay(); }});
  bindings.push_back({Qt::Key_MediaPause, [this] { _handleManualPause(); }});
  bindings.push_back({Qt::Key_MediaTogglePlayPause, [this] { _handleManualPlayPause(); }});
  if (parameters_.isLive) {
    for (const int key : {int(Qt::Key_BracketLeft), int(Qt::Key_BracketRight)}) {
      if (!claimed.contains(key)) bindings.push_back({key, [this, key] { _handleShortcut(key); }});
    }
  }
  return bindings;
}

QCoro::Task<void> VideoPlayerWidget::_setShortcut(QString action, QString keyName) {
  if (state_->_disposed) co_return;
  keys_.assign(action, keyName);
  _applyControlsTheme();
  QCoro::Task<void> saving = _savePreferences();
  co_await std::move(saving);
}

void VideoPlayerWidget::_showShortcutSettings() {
  if (state_->_disposed) return;
  // The dialog lies on the window, not on the player: it closes when the player goes.
  const QPointer<VideoPlayerWidget> self(this);
  PlayerModal* dialog = makeShortcutSettingsDialog(
      this, environment_.theme,
      [self] { return self ? self->keys_.shortcuts() : PlayerShortcutMap(); },
      [self](const QString& action, const QString& keyName) {
        if (!self) return;
        platform::fireAndForget(self->_setShortcut(action, keyName),
                                QStringLiteral("播放器快捷键保存"), ignoreFailure);
      },
      [self] {
        if (!self) return;
        self->keys_.setShortcuts(defaultPlayerShortcuts());
        self->_applyControlsTheme();
        platform::fireAndForget(self->_savePreferences(), QStringLiteral("播放器偏好保存"),
                                ignoreFailure);
      });
  connect(this, &QObject::destroyed, dialog, &PlayerModal::dismiss);
  surfaces_.holdUntil(dialog, &PlayerModal::dismissed);
  dialog->open();
}

}  // namespace vorn
