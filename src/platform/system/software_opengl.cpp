#include "platform/system/software_opengl.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace vorn::platform {

bool isSoftwareOpenGlRenderer(const QByteArray& renderer) {
  const QByteArray name = renderer.toLower();
  for (const char* software :
       {"llvmpipe", "softpipe", "software rasterizer", "gdi generic", "swiftshader"}) {
    if (name.contains(software)) return true;
  }
  return false;
}

QByteArray currentOpenGlRenderer() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return {};
  const auto* text = context->functions()->glGetString(GL_RENDERER);
  return text ? QByteArray(reinterpret_cast<const char*>(text)) : QByteArray();
}

}  // namespace vorn::platform
