#include <vxl/core.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "input/input_devices.h"
#include "values/number_conversion.h"

namespace vxl {

void setScreen(double width, double height, double fullscreen) {
  OpenGLDodureda* renderer = runtime.renderer;
  if (!renderer) return;
  const int32_t w = integerArgument(width), h = integerArgument(height), full = integerArgument(fullscreen);
  runtime.settings.windowWidth = w;
  runtime.settings.windowHeight = h;
  runtime.settings.fullscreen = full;
  // A negative size, like 0, keeps the current one: stored, it would leave
  // the screen size disagreeing with the window and the viewport invalid.
  if (w > 0) renderer->screenWidth = w;
  if (h > 0) renderer->screenHeight = h;
  if (full != 0)
    renderer->setFullscreen();
  else
    renderer->setWindowed();

  if (runtime.input) {
    runtime.input->applyPointerMode(!runtime.input->pointerVisible());
    runtime.input->setWindow(renderer->window);
  }
  runtime.window = renderer->window;
  // Seam: the sound device gets the window for its cooperative level here.
  for (int i = 0; i < 5; ++i) presentFrame();
}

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

double isFullscreen() { return runtime.renderer && runtime.renderer->fullscreenActive ? 1 : 0; }

void setViewport(double x, double y, double width, double height) {
  if (!runtime.renderer) return;
  // Seam: a pending stencil-shadow pass of the 3D engine is switched off here.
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
