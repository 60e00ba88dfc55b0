#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "app/features/player/player_shortcuts.h"
#include "app/services/player/player_clock.h"

namespace vorn {

// What the keyboard part keeps: the keys assigned to the player's actions and
// the transient message over the picture ("快进 5 秒") with the timer that
// hides it.
class VideoPlayerShortcutState {
 public:
  const PlayerShortcutMap& shortcuts() const { return shortcuts_; }
  void setShortcuts(PlayerShortcutMap shortcuts) { shortcuts_ = std::move(shortcuts); }
  void assign(const QString& action, const QString& keyName) {
    assignPlayerShortcut(shortcuts_, action, keyName);
  }

  // None when hidden.
  const std::optional<QString>& operationMessage() const { return operationMessage_; }
  // Shows `message` until the kept timer hides it or the next message replaces it.
  void showOperationMessage(const QString& message) {
    operationMessageTimer_.reset();
    operationMessage_ = message;
  }
  void keepOperationMessageTimer(std::unique_ptr<PlayerTimer> timer) {
    operationMessageTimer_ = std::move(timer);
  }
  void hideOperationMessage() { operationMessage_.reset(); }
  void stopOperationMessageTimer() { operationMessageTimer_.reset(); }

 private:
  PlayerShortcutMap shortcuts_ = defaultPlayerShortcuts();
  std::optional<QString> operationMessage_;
  std::unique_ptr<PlayerTimer> operationMessageTimer_;
};

}  // namespace vorn
