#include "core/errors.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "input/input_devices.h"
#include "platform/video.h"

namespace vxl {

void shutdown() {
  appendLogLine("Shut down VXL");
  // Seam: the movie window is closed here (timing state reset, handle forgotten).
  // Seam: every open file channel is closed here.
  // Seam: the network session state is shut down and freed here.
  // Seam: the current directory is set back to the program's folder here.

  delete runtime.input;
  runtime.input = nullptr;

  // Seam: the 2,048 sound records and their table are destroyed here.
  // Seam: the sound device is released and freed here.

  if (runtime.renderer) {
    // The renderer destroys its own window; forget the copy of its handle.
    if (runtime.window == runtime.renderer->window) runtime.window = nullptr;
    delete runtime.renderer;
    runtime.renderer = nullptr;
  }

  // Seam: both pack resolvers release their block or temporary file and are freed here.

  if (runtime.window) platform::destroyWindow(runtime.window);
  runtime.window = nullptr;
}

}  // namespace vxl
