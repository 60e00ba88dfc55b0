#include "platform/system/software_opengl.h"

#include <gtest/gtest.h>

namespace vorn::platform {
namespace {

TEST(SoftwareOpenGl, TellsProcessorRenderersFromGraphicsHardware) {
  const std::pair<const char*, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"GDI Generic", true},
      {"Google SwiftShader", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"", false},
  };
  for (const auto& [renderer, software] : cases) {
    EXPECT_EQ(isSoftwareOpenGlRenderer(renderer), software) << renderer;
  }
}

}  // namespace
}  // namespace vorn::platform
