#include "core/errors.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "runtime/startup.h"
#include "files/file_channels.h"
#include "files/pack_resolver.h"
#include "files/text_stores.h"
#include "gfx2d/shader_table.h"
#include "gfx3d/engine.h"
#include "platform/file_system.h"
#include "input/input_devices.h"
#include "sound/sound_device.h"
#include "net/network_state.h"
#include "platform/video.h"
#include "system/movie.h"

namespace vxl {

void shutdown() {
  appendLogLine("Shut down VXL");
  closeBackgroundMovie();
  // A dirty INI or line file is written back before the directory changes
  // below, so that relative names still reach the files they were read from.
  writeBackTextStores();
  closeAllChannels();
  shutDownNetworkState();
  platform::changeWorkingDirectory(programFolder());

  delete runtime.input;
  runtime.input = nullptr;

  // Every sound lets go of the device's voices before the device goes.
  delete runtime.samples;
  runtime.samples = nullptr;
  closeSoundDevice();
  delete runtime.sound;
  runtime.sound = nullptr;

  if (runtime.shaders) {
    // Program objects go while their context is still there.
    if (runtime.renderer && runtime.renderer->contextAlive) runtime.shaders->release();
    delete runtime.shaders;
    runtime.shaders = nullptr;
  }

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
