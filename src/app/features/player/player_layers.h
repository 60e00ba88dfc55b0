#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace vorn {

struct PlaybackOverlayState;
class PlayerClock;
class PlayerTimer;
class ThemeController;

// What lies over the picture of a player component, bottom to top: the
// controls, the danmaku layer (the picture above the controls' seek bar and
// bar), the playback overlay (loading or the failure panel, leaving the
// control bar's 80 at the bottom free), the operation message and, in full
// screen, the title. Each moves with the picture into full screen and back.
class PlayerLayers : public QWidget {
  Q_OBJECT

 public:
  explicit PlayerLayers(QWidget* parent = nullptr);
  ~PlayerLayers() override;

  // The texts take their fonts from `theme` from now on and follow changes of
  // the font settings; without it they keep the platform's font at fixed sizes.
  void followFontSettings(const ThemeController& theme);

  // Owned; null removes the current one.
  void setDanmakuLayer(QWidget* layer);
  QWidget* danmakuLayer() const { return danmaku_; }
  void setControls(QWidget* controls);
  QWidget* controls() const { return controls_; }

  void showOverlay(const PlaybackOverlayState& state);
  QWidget* overlay() const { return overlay_; }

  // The operation message; none hides it. 24 from the top in the window, 72
  // in full screen.
  void showOperationMessage(const std::optional<QString>& message);
  void setFullscreen(bool fullscreen);
  bool isFullscreen() const { return fullscreen_; }
  // The title shown in full screen while the pointer shows.
  void setTitle(const QString& title);
  void setTitleAllowed(bool allowed);
  // A message at the bottom for `durationMs`; a new one replaces it. It is
  // drawn in the layers' window, over the player's dialogs and sheets too.
  void showSnackBar(const QString& message, int durationMs = 2000);
  QString snackBarText() const;

  // The pointer in full screen: hidden after 3 s without movement over the
  // layers, shown again on movement, on leaving and outside full screen.
  void setClock(std::shared_ptr<PlayerClock> clock) { clock_ = std::move(clock); }
  void pointerMoved();
  void pointerLeft();
  bool isCursorVisible() const { return cursorVisible_; }

  static constexpr int kControlBarRoom = 80;
  // What the controls take at the bottom (their seek bar and bar), which danmaku keep clear of.
  int controlsRoom() const;

 signals:
  void retryRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void stack();
  // Moves the message into the window, where no dialog's barrier covers it.
  void liftSnackBar();
  void updateTitle();
  void setCursorVisible(bool visible);

  QPointer<QWidget> danmaku_;
  QWidget* overlay_;
  QWidget* loading_;
  QWidget* errorPanel_;
  QLabel* errorMessage_;
  QPushButton* retryButton_;
  QLabel* operationMessage_;
  QLabel* title_;
  QPointer<QLabel> snackBar_;
  QTimer snackBarTimer_;
  QString titleText_;
  QPointer<QWidget> controls_;
  bool fullscreen_ = false;
  bool titleAllowed_ = true;
  std::shared_ptr<PlayerClock> clock_;
  std::unique_ptr<PlayerTimer> hideTimer_;
  bool cursorVisible_ = true;
};

}  // namespace vorn
