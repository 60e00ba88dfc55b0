#pragma once

#include <functional>

class QWidget;

namespace vorn::platform {

// Runs `action` once, on the event-loop turn after the top-level window's
// first exposure on screen, so after its first frame has been painted. Work
// that may wait (loading an engine, setting up OpenGL) goes there, not before
// the first frame. Nothing runs when the window goes first.
void afterFirstExposure(QWidget* window, std::function<void()> action);

}  // namespace vorn::platform
