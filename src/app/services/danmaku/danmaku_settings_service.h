#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>

#include "app/models/danmaku_settings.h"
#include "platform/async/lifetime_guard.h"

namespace vorn {

class DesktopPreferences;
class SharedPreferences;

// The window's one current danmaku settings value, shared by every player of the window. It is
// read from the store once per window (the first load) and stored on every save.
class DanmakuSettingsService : public QObject {
  Q_OBJECT

 public:
  explicit DanmakuSettingsService(DesktopPreferences& preferences, QObject* parent = nullptr);

  const DanmakuSettings& settings() const { return settings_; }
  bool loaded() const { return loaded_; }

  // The first call of the window reads the store; later calls give the current value. A stored
  // value of the wrong kind fails the load and leaves the window unloaded.
  QCoro::Task<DanmakuSettings> load();
  // Normalises, makes the value current at once, then writes all 13 keys: in the main window as
  // one step of the store's write queue (one file write), in the player window as 13 relayed
  // writes started together. Fails with the first failure once all have settled.
  QCoro::Task<void> save(DanmakuSettings settings);

  // The stored value as the store's content gives it (absent keys take their defaults).
  static DanmakuSettings read(const SharedPreferences& store);

 signals:
  void settingsChanged(const vorn::DanmakuSettings& settings);

 private:
  void publish(const DanmakuSettings& settings);

  DesktopPreferences& preferences_;
  DanmakuSettings settings_;
  bool loaded_ = false;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
