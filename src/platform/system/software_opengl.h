#pragma once

#include <QByteArray>

namespace vorn::platform {

// Whether an OpenGL renderer string (GL_RENDERER) names a renderer that draws
// on the processor: Mesa's llvmpipe and softpipe, its software rasterizer,
// Windows' own GDI renderer and SwiftShader.
bool isSoftwareOpenGlRenderer(const QByteArray& renderer);

// The renderer of the current OpenGL context; empty without one.
QByteArray currentOpenGlRenderer();

}  // namespace vorn::platform
