#pragma once

class QWidget;

namespace vorn::platform {

// Video views draw their picture through an OpenGL surface, except in a
// window marked here: there they draw it into images (VideoImageView). An
// OpenGL widget turns the drawing of its whole window to OpenGL, and Wine
// shows nothing drawn with OpenGL in a window that is the child of another
// native window (the frames are drawn, but never reach the screen), which is
// what the Windows host's main window is.
// Marks `window` (a top-level widget) before its video views are made.
void drawVideoPicturesAsImages(QWidget* window);
// Whether the video views in `widget`'s window draw their pictures as images.
bool drawsVideoPicturesAsImages(const QWidget* widget);

}  // namespace vorn::platform
