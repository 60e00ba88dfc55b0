#pragma once

#include <QImage>
#include <QSize>
#include <functional>

namespace vorn::platform {

// The picture of one player drawn into images in memory, on a thread of the
// renderer's own, at the size it is shown: for a small picture among widgets,
// where an OpenGL surface would have its whole window composed through OpenGL.
// Every call runs on the thread that called start().
class VideoImageRenderer {
 public:
  virtual ~VideoImageRenderer() = default;

  // Starts drawing. The engine's newest video frame reaches `frame` on the
  // calling thread: drawn at the drawing size (RGB32, fitted as the player's
  // output settings say), or a null image when the size is empty and the frame
  // was passed over undrawn. Frames drawn while that thread is busy do not queue
  // up: the newest replaces the one still waiting. Fails when the engine cannot
  // draw.
  virtual void start(std::function<void(QImage frame)> frame) = 0;
  // Device pixels of the next frames; empty: frames are passed over, not drawn.
  // A size larger than the largest screen is scaled down to fit it, keeping its
  // proportions.
  virtual void setDrawingSize(QSize size) = 0;
  // Stops drawing; a frame being drawn is waited for. Nothing arrives afterwards.
  virtual void stop() = 0;
};

}  // namespace vorn::platform
