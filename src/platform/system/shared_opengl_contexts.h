#pragma once

namespace vorn::platform {

// Makes every OpenGL context created from now on share its resources with
// one global context, as the web engine needs and as a window that shows both
// a web page and a video needs. Qt does this at start-up when asked before the
// application object exists, at the price of initialising OpenGL before the
// first frame; the host calls this right after its first frame instead, and
// the web view before it loads the engine. Contexts made before the call do
// not share. Does nothing where there is no OpenGL; runs once.
void ensureSharedOpenGlContexts();

}  // namespace vorn::platform
