#pragma once

class QWidget;

namespace vorn::platform {

// Video views draw their picture through an OpenGL surface, except inside a
// widget marked here: there they draw it into images (VideoImageView). An
// OpenGL widget turns the drawing of its whole window to OpenGL, and Wine
// shows nothing drawn with OpenGL in a window that is the child of another
// native window (the frames are drawn, but never reach the screen), which is
// what the Windows host's main window is.
// Marks `widget` (a whole window, or one part of it) before the video views
// inside it are made.
void drawVideoPicturesAsImages(QWidget* widget);
// Whether a video view made in `widget` draws its picture as images: it or
// one of its parents up to its window is marked.
bool drawsVideoPicturesAsImages(const QWidget* widget);

}  // namespace vorn::platform
