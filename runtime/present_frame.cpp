/*
 * Ends each frame of the user program. In debug mode it brings the window forward, then it records
 * frame times and waits out a pause while still pumping messages. Next it checks the quit keys,
 * flushes batched drawing and swaps buffers. Finally it resets the drawing state for the next
 * frame. Small setters and getters over the shared runtime state follow it.
 */
#include <vxl/core.h>

#include "core/errors.h"
#include "core/frame_clock.h"
#include "core/message_pump.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/shader_table.h"
#include "gfx3d/command_layer.h"
#include "input/input_devices.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "system/movie.h"

namespace vxl {

namespace {

// False when no input devices exist, so keys read as up before start-up and after shutdown.
bool keyDown(int code) { return runtime.input && runtime.input->isKeyDown(code); }

}  // namespace

void presentFrame() {
  OpenGLDodureda* renderer = runtime.renderer;
  if (!renderer || !renderer->window) return;

  if (runtime.settings.debugMode && runtime.bringToFront) {
    platform::showWindow(renderer->window);
    platform::raiseWindow(renderer->window);
  }
  runtime.previousFrameTime = runtime.frameTime;
  runtime.frameTime = now();

  // Stays here until runtime.paused turns false, ticking the movie and pumping messages every 100
  // ms meanwhile.
  while (runtime.paused) {
    movieTick();
    pumpMessages(renderer, resolveMessageHook());
    platform::sleepMilliseconds(100);
  }

  if (runtime.input) runtime.input->poll();
  // Escape or Back ends the program only when escapeEnds is set; Alt+F4 ends it in either case.
  if (runtime.escapeEnds && (keyDown(kBackKey) || keyDown(kEscapeKey))) endProgram();
  if (keyDown(kLeftAltKey) && keyDown(kF4Key)) endProgram();

  endShadowPass3D();
  movieTick();
  // One hook is resolved and used for both the message pump and the wait in swapAndWait.
  void (*hook)() = resolveMessageHook();
  pumpMessages(renderer, hook);
  renderer->syncGlState();  // the frame's batched drawing, before the swap
  renderer->swapAndWait(hook);

  // Blending off at full alpha, as the alpha mode 0 sets it.
  applyAlphaMode(*renderer, 0);
  drawTileSet(0);  // the background image, when there is one
  renderer->resetProjection(0, 0, 0, 0);
  resetMeshMipmapFlag();
  // The shader is released only when a shader table exists, after pending GL state is synced.
  if (runtime.shaders) {
    renderer->syncGlState();
    runtime.shaders->useShader(-1);
  }
}

void setAutoPause(double on) { runtime.autoPause = on != 0; }
void setEscapeEnds(double on) { runtime.escapeEnds = on != 0; }
TextValue commandLineText() { return runtime.commandLine; }
// Gives 0 when the window is not on X11; the X11 id is returned as a double.
double mainWindowHandle() { return static_cast<double>(platform::nativeWindowId(runtime.window)); }

}  // namespace vxl
