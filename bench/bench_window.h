#pragma once
// The window the drawing benchmarks draw into: 640 x 480 with its GL context,
// the frame limit off, installed as the runtime's renderer. Null when there
// is no display (run the benchmarks under scripts/with-display).

#include "core/renderer.h"
#include "core/runtime_state.h"

namespace vxl::bench {

inline OpenGLDodureda* openUnlimitedWindow() {
  auto* renderer = new OpenGLDodureda;
  if (!renderer->openWindow(640, 480, 0, 0, 0)) {
    delete renderer;
    return nullptr;
  }
  renderer->frameInterval = 0;
  runtime.renderer = renderer;
  runtime.window = renderer->window;
  return renderer;
}

}  // namespace vxl::bench
