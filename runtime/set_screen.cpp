#include <vxl/core.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "input/input_devices.h"
#include "sound/sound_device.h"
#include "values/number_conversion.h"

// Changing the screen reaches every subsystem that holds the window.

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
  setSoundWindow(renderer->window);
  for (int i = 0; i < 5; ++i) presentFrame();
}

}  // namespace vxl
