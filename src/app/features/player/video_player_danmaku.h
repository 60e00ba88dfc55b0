#pragma once

#include <QPointer>
#include <QObject>
#include <QRect>
#include <memory>
#include <vector>

#include "app/models/danmaku_settings.h"
#include "app/services/danmaku/danmaku_loader.h"
#include "app/utils/double_notifier.h"
#include "platform/async/lifetime_guard.h"

class QAbstractButton;
class QWidget;

namespace vorn {

namespace platform {
class DesktopControls;
}

class DanmakuOverlay;
class DanmakuSettingsService;
class DanmakuToggleButton;
class ThemeController;
class VideoPlayerWidget;

// The player component's danmaku: its document (loaded by a DanmakuLoader in step with the
// media), its copy of the window's danmaku settings, the overlay over the picture while danmaku
// are on, and the control bar's pill and settings button. One per component, owned by it.
class VideoPlayerDanmaku : public QObject {
  Q_OBJECT

 public:
  // `settings` and `theme` may be null (a component without danmaku settings keeps the
  // defaults; without a theme it draws its buttons with a default one of its own).
  VideoPlayerDanmaku(VideoPlayerWidget& player, DanmakuService::ApiFetch apiFetch,
                     DanmakuSettingsService* settings, const ThemeController* theme);
  ~VideoPlayerDanmaku() override;

  // Empties the document and loads the one of the component's current danmaku address.
  void reload() { loader_.reload(); }

  const DanmakuDocumentPtr& document() const { return loader_.document(); }
  DoubleNotifier& position() { return loader_.position(); }
  const DanmakuSettings& settings() const { return settings_; }
  // The mounted overlay; null while danmaku are off.
  DanmakuOverlay* overlay() const;
  DanmakuLoader& loader() { return loader_; }

  // The control bar's pill and settings button; each call makes a new one that follows the
  // settings (the bar owns them).
  QWidget* buildToggleButton();
  QWidget* buildSettingsButton();
  // Saves the current settings with danmaku switched the other way.
  void toggle();
  // Buttons laid over the picture (in the component's coordinates) that comments keep clear of.
  void keepClearOf(const std::vector<QRect>& areas);
  // Opens the settings dialog over `host` (the window that shows the button; the component's
  // window when null).
  void showSettingsDialog(QWidget* host = nullptr);

 signals:
  // Danmaku were switched on or off (the bar shows the settings button only while on).
  void enabledChanged(bool enabled);

 private:
  void applySettings(const DanmakuSettings& settings);
  void syncOverlay();
  void syncButtons();
  void syncKeepClear();
  void setPlayerHeight(double height);
  QCoro::Task<void> loadSettings();
  QCoro::Task<void> saveSettings(DanmakuSettings settings);
  QCoro::Task<void> openDialog(QWidget* host);
  bool mounted() const;

  VideoPlayerWidget& player_;
  QPointer<DanmakuSettingsService> settingsService_;
  const ThemeController* theme_;
  std::unique_ptr<ThemeController> ownTheme_;
  DanmakuLoader loader_;
  DanmakuSettings settings_;
  DoubleNotifier playerHeight_;
  QPointer<DanmakuOverlay> overlay_;
  std::vector<QRect> keepClear_;
  QList<QPointer<DanmakuToggleButton>> pills_;
  QList<QPointer<QAbstractButton>> settingsButtons_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
