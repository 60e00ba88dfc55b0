#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vorn {

struct PlaybackOverlayState;

// What lies over the picture of a player component, bottom to top: the
// danmaku layer, the controls and the playback overlay (its failure panel). Each fills the picture; it moves with the picture into full
// screen and back.
class PlayerLayers : public QWidget {
  Q_OBJECT

 public:
  explicit PlayerLayers(QWidget* parent = nullptr);

  // Owned; null removes the current one.
  void setDanmakuLayer(QWidget* layer);
  QWidget* danmakuLayer() const { return danmaku_; }
  void setControls(QWidget* controls);
  QWidget* controls() const { return controls_; }

  void showOverlay(const PlaybackOverlayState& state);
  QWidget* overlay() const { return overlay_; }

 signals:
  void retryRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void stack();

  QPointer<QWidget> danmaku_;
  QWidget* overlay_;
  QLabel* errorMessage_;
  QPushButton* retryButton_;
  QPointer<QWidget> controls_;
};

}  // namespace vorn
