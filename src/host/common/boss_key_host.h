#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "host/core/boss_hot_key.h"
#include "host/core/hot_key_registrar.h"

namespace vorn::platform {
class Engine;
class MethodChannel;
}  // namespace vorn::platform

namespace vorn::host {

// Makes the system's registrar; `onPress` runs once per press of the
// registered hot key.
using HotKeyRegistrarFactory =
    std::function<std::unique_ptr<HotKeyRegistrar>(std::function<void()> onPress)>;

// The host's side of the boss key on the main window's engine: serves
// "setHotkey" and "clearHotkey" on the channel "vorn/boss_key" with
// BossHotKey, registers Alt+Q at once, and reports every press to the
// application as "hotkeyPressed" without waiting.
//
// A child of the engine made before the channel, so that the engine releases
// it (and the hot key with it) before the channel.
class BossKeyHost : public QObject {
  Q_OBJECT

 public:
  BossKeyHost(platform::Engine* engine, const HotKeyRegistrarFactory& createRegistrar);
  ~BossKeyHost() override;

  // Installs the channel's host handler.
  void serve(platform::MethodChannel* channel);
  // Sends "hotkeyPressed"; dropped once the channel is gone.
  void reportPress();

  const BossHotKey& bossKey() const { return *bossKey_; }

 private:
  std::unique_ptr<HotKeyRegistrar> registrar_;
  std::unique_ptr<BossHotKey> bossKey_;
  QPointer<platform::MethodChannel> channel_;
};

}  // namespace vorn::host
