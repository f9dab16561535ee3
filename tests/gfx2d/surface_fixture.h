#pragma once
// Render tests of offscreen surfaces and capture: the framebuffer-object path
// and the emulated one (the GL set-up told to hide the extension).

#include <cstdlib>

#include <vxl/gfx2d.h>

#include "core/gl_extensions.h"
#include "gfx2d/render_fixture.h"
#include "gfx2d/screen_capture.h"

namespace vxl::test {

enum class SurfacePath { framebufferObject, emulated };

inline const char* pathName(SurfacePath path) {
  return path == SurfacePath::framebufferObject ? "FramebufferObject" : "Emulated";
}

// Hides GL_EXT_framebuffer_object for the emulated path, as a user would
// through the environment.
inline void chooseSurfacePath(SurfacePath path) {
  if (path == SurfacePath::emulated)
    setenv("VXL_HIDE_GL_EXTENSIONS", "GL_EXT_framebuffer_object", 1);
  else
    unsetenv("VXL_HIDE_GL_EXTENSIONS");
  loadFramebufferExtensions();
}

class SurfaceTest : public RenderTest {
 protected:
  void TearDown() override {
    useSurface(-1);
    chooseSurfacePath(SurfacePath::framebufferObject);
    pretendNoAlphaBits(false);
    RenderTest::TearDown();
  }
  // Packed red | green << 8 | blue << 16.
  static int32_t packed(Rgba c) { return c[0] | c[1] << 8 | c[2] << 16; }
};

}  // namespace vxl::test
