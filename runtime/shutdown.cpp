#include "core/errors.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "runtime/startup.h"
#include "files/file_channels.h"
#include "files/pack_resolver.h"
#include "files/text_stores.h"
#include "gfx3d/engine.h"
#include "platform/file_system.h"
#include "input/input_devices.h"
#include "platform/video.h"

namespace vxl {

void shutdown() {
  appendLogLine("Shut down VXL");
  // Seam: the movie window is closed here (timing state reset, handle forgotten).
  // A dirty INI or line file is written back before the directory changes
  // below, so that relative names still reach the files they were read from.
  writeBackTextStores();
  closeAllChannels();
  // Seam: the network session state is shut down and freed here.
  platform::changeWorkingDirectory(programFolder());

  delete runtime.input;
  runtime.input = nullptr;

  // Seam: the 2,048 sound records and their table are destroyed here.
  // Seam: the sound device is released and freed here.

  // The 3D engine's textures and buffers go while the GL context lives.
  delete runtime.engine3D;
  runtime.engine3D = nullptr;

  if (runtime.renderer) {
    // The renderer destroys its own window; forget the copy of its handle.
    if (runtime.window == runtime.renderer->window) runtime.window = nullptr;
    delete runtime.renderer;
    runtime.renderer = nullptr;
  }

  destroyPackResolvers();

  if (runtime.window) platform::destroyWindow(runtime.window);
  runtime.window = nullptr;
}

}  // namespace vxl
