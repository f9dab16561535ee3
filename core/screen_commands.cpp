/*
 * Answers the user program's screen and viewport queries from the renderer held in runtime state,
 * and gives zeros whenever there is no renderer. The double overloads call the int32_t ones and
 * widen their results.
 */
#include <vxl/core.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "gfx3d/command_layer.h"
#include "values/number_conversion.h"

namespace vxl {

void screenSize(double& width, double& height) {
  int32_t w = 0, h = 0;
  screenSize(w, h);
  width = w;
  height = h;
}

void screenSize(int32_t& width, int32_t& height) {
  width = runtime.renderer ? runtime.renderer->screenWidth : 0;
  height = runtime.renderer ? runtime.renderer->screenHeight : 0;
}

// Gives 1 only when a renderer exists and reports fullscreen, and 0 otherwise.
double isFullscreen() { return runtime.renderer && runtime.renderer->fullscreenActive ? 1 : 0; }

void setViewport(double x, double y, double width, double height) {
  if (!runtime.renderer) return;
  // Any 3D shadow pass is closed before the projection changes; each coordinate is converted with
  // integerArgument.
  endShadowPass3D();
  runtime.renderer->resetProjection(integerArgument(x), integerArgument(y), integerArgument(width),
                                    integerArgument(height));
}

void getViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  const OpenGLDodureda* r = runtime.renderer;
  x = r ? r->viewportX : 0;
  y = r ? r->viewportY : 0;
  width = r ? r->viewportWidth : 0;
  height = r ? r->viewportHeight : 0;
}

void getViewport(double& x, double& y, double& width, double& height) {
  int32_t ix, iy, iw, ih;
  getViewport(ix, iy, iw, ih);
  x = ix, y = iy, width = iw, height = ih;
}

}  // namespace vxl
