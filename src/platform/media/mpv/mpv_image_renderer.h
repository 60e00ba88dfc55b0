#pragma once

#include <QSize>
#include <memory>

#include "platform/media/video_image_renderer.h"

class QThreadPool;

namespace vorn::platform::mpv {

struct MpvSession;

// Draws a player's picture through the engine's software render interface,
// on a thread of its own: the engine's update call asks that thread for a
// frame, which draws it into an image of the drawing size and hands it to the
// owner's thread, one frame waiting at most. Nothing is drawn between the
// engine's frames.
class MpvImageRenderer final : public VideoImageRenderer {
 public:
  explicit MpvImageRenderer(std::shared_ptr<MpvSession> session);
  ~MpvImageRenderer() override;

  void start(std::function<void(QImage frame)> frame) override;
  void setDrawingSize(QSize size) override;
  void stop() override;

  // The player is going away: frees the render context now (the engine
  // requires this before its handle is destroyed).
  void detachFromPlayer();

  struct Drawing;

 private:
  std::weak_ptr<MpvSession> session_;
  std::shared_ptr<Drawing> drawing_;
  std::unique_ptr<QThreadPool> thread_;
};

}  // namespace vorn::platform::mpv
