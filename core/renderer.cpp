/*
 * Owns the main window and its GL context. It opens them, swaps to a multisampled pixel format
 * when one is asked for, switches between windowed and full-screen, and rebuilds the 2D pixel
 * projection that every frame starts from. Drawing state cached by the 2D commands (the quad batch
 * and the GL state cache) is flushed by syncGlState while the context is alive and dropped by
 * forgetDrawingState when the context is gone or replaced. swapAndWait presents each frame and
 * paces the next one. The destructor clears sprite textures before destroying the context, because
 * textures are deleted only while contextAlive is set.
 */
#include "core/renderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/frame_clock.h"
#include "core/frame_pacing.h"
#include "core/gl_extensions.h"
#include "core/message_pump.h"
#include "gfx2d/gl_state_cache.h"
#include "gfx2d/quad_batch.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "platform/video.h"

namespace vxl {

namespace {

constexpr const char* kSoftwareCaption = "!!OpenGL Software Emulation!!";
constexpr const char* kSoftwareText =
    "Please update your GFX adapter's driver\nso it can render OpenGL by HARDWARE\n\n\n"
    "Bitte aktualisieren Sie Ihren\nGrafkkartentreiber, damit er OpenGL\nper HARDWARE unterst\xFCtzt!";

// This flag is shared by every renderer in the process, so the warning appears at most once per
// run.
bool softwareWarningShown = false;

void printProgress(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

bool isSoftwareRenderer(const char* rendererName) {
  if (!rendererName) return false;
  // The GDI name must match exactly; the Mesa names may appear anywhere in the renderer string.
  return std::strcmp(rendererName, "Mesa Windows GDI Driver") == 0 || std::strstr(rendererName, "llvmpipe") ||
         std::strstr(rendererName, "softpipe") || std::strstr(rendererName, "Software Rasterizer");
}

bool OpenGLDodureda::createPlainWindow(int32_t width, int32_t height) {
  window = platform::createWindow(width, height, 0);
  if (!window) return false;
  // A width or height of 0 or less is taken from the client area of the window just made. For
  // example, 0 x 480 with an 800-wide client area gives 800 x 480.
  if (width <= 0 || height <= 0) {
    int w = 0, h = 0;
    platform::clientSize(window, w, h);
    if (width <= 0) width = w;
    if (height <= 0) height = h;
  }
  screenWidth = width;
  screenHeight = height;
  fullscreenActive = false;
  return true;
}

bool OpenGLDodureda::openWindow(int32_t width, int32_t height, int32_t depth, int32_t frameRate,
                                int32_t samples) {
  // Whatever was batched or cached belongs to a context about to change.
  forgetDrawingState();
  platform::keepFreedMemoryForReuse();
  frameInterval = frameIntervalFor(frameRate);
  if (!platform::initialiseVideo()) return false;
  multisampleSamples = samples;
  if (!createPlainWindow(width, height)) return false;
  colourDepth = depth != 0 ? depth : platform::desktopBitsPerPixel();

  // An existing context is reused. If it cannot be made current on the new window, one fresh
  // context is tried before the window is released and opening fails.
  if (!context) context = platform::createContext(window);
  if (!context || !platform::makeCurrent(window, context)) {
    platform::deleteContext(context);
    context = platform::createContext(window);
    if (!context || !platform::makeCurrent(window, context)) {
      platform::deleteContext(context);
      context = nullptr;
      releaseWindow();
      return false;
    }
  }

  // This runs only once a context is current, since it may read GL_EXTENSIONS.
  if (multisampleSamples > 0) adoptMultisampleFormat();
  checkSoftwareRenderer();

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  fullscreenActive = false;
  // Starting the schedule at now lets the first swapAndWait find the slot already passed instead
  // of waiting a whole interval.
  nextFrameTime = now();

  loadGlExtensions();
  printProgress("FBO");
  loadFramebufferExtensions();

  platform::showWindow(window);
  printProgress("Viewport");
  resetProjection(0, 0, 0, 0);
  printProgress("GFX seem OK");
  // This is set last; until this point syncGlState drops batched drawing instead of drawing it.
  contextAlive = true;
  return true;
}

void OpenGLDodureda::adoptMultisampleFormat() {
  std::string extensions = platform::windowSystemExtensions(window);
  // When there is no window-system extension string at all, the GL string is checked for
  // GL_ARB_multisample instead.
  bool supported = containsExtensionWord(extensions.c_str(), "GLX_ARB_multisample");
  if (extensions.empty()) {
    const char* gl = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    supported = containsExtensionWord(gl, "GL_ARB_multisample");
  }
  if (!supported) return;

  void* candidate = nullptr;
  // Each try creates a window with n samples, and the first window created stays in candidate. A
  // request of 8 tries 8, 4, 2 and then 1.
  const int32_t found = findSampleCount(multisampleSamples, [&](int32_t n) {
    candidate = platform::createWindow(screenWidth, screenHeight, n);
    return candidate != nullptr;
  });
  // When no format is accepted, the existing window and context stay in use.
  if (!found) return;
  void* newContext = platform::createContext(candidate);
  if (!newContext) {
    platform::destroyWindow(candidate);
    return;
  }
  // The textures belong to the old context, which goes with the old window.
  clearImageStore();
  // The old context is released from the thread before its window, and then the context itself,
  // are destroyed.
  platform::makeCurrent(window, nullptr);
  platform::destroyWindow(window);
  platform::deleteContext(context);
  window = candidate;
  context = newContext;
  platform::makeCurrent(window, context);
  // Cached GL state and batched quads refer to the old context.
  forgetDrawingState();
}

void OpenGLDodureda::checkSoftwareRenderer() {
  if (softwareWarningShown) return;
  // The renderer string is read on the first call that gets this far, and kept for the whole
  // process.
  static const std::string rendererName = [] {
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(name ? name : "");
  }();
  if (!isSoftwareRenderer(rendererName.c_str())) return;
  softwareWarningShown = true;
  platform::showWarningBox(kSoftwareCaption, kSoftwareText);
  appendLogLine("OpenGL Software Emulation");
}

bool OpenGLDodureda::setWindowed() {
  if (!window) return false;
  if (fullscreenActive) {
    platform::leaveFullscreen(window);
    platform::sleepMilliseconds(500);
    platform::setWindowDecorated(window, true);
    platform::setWindowTopmost(window, false);
  }
  // The window keeps its last normal position; only the client size follows
  // the screen size.
  platform::setClientSize(window, screenWidth, screenHeight);
  platform::showWindow(window);
  platform::raiseWindow(window);
  resetProjection(0, 0, 0, 0);
  fullscreenActive = false;
  return true;
}

bool OpenGLDodureda::setFullscreen() {
  if (!window) return false;
  const int32_t desktopDepth = platform::desktopBitsPerPixel();
  // depth stays 0 unless a set colour depth differs from the desktop's: 32 on a 32-bit desktop
  // gives 0, and 16 gives 16.
  const int32_t depth = (colourDepth != 0 && colourDepth != desktopDepth) ? colourDepth : 0;
  if (!platform::enterFullscreen(window, screenWidth, screenHeight, depth)) {
    platform::beep(window);
    appendLogLine("No Fullscreen Mode available");
    // The fallback restores a decorated window of the screen size before failure is reported.
    setWindowed();
    return false;
  }
  // The window and its GL context stay the same across the switch, so every
  // texture survives and the title is kept.
  resetProjection(0, 0, 0, 0);
  platform::setWindowDecorated(window, false);
  platform::showWindow(window);
  platform::raiseWindow(window);
  platform::setWindowTopmost(window, true);
  fullscreenActive = true;
  return true;
}

void OpenGLDodureda::hideWindow() {
  if (!window) return;
  if (fullscreenActive) platform::leaveFullscreen(window);
  platform::hideWindow(window);
  fullscreenActive = false;
}

void OpenGLDodureda::resetProjection(int32_t x, int32_t y, int32_t width, int32_t height) {
  // What is batched was meant for the old matrices; the state below is set
  // behind the cache.
  syncGlState();
  if (width <= 0 || height <= 0) {
    width = screenWidth;
    height = screenHeight;
  }
  viewportX = x;
  viewportY = y;
  viewportWidth = width;
  viewportHeight = height;
  // GL counts viewport rows from the bottom; the 2D commands from the top.
  // Far-off viewports stay representable rather than wrapping around.
  const int64_t bottom = int64_t{screenHeight} - height - y;
  glViewport(x, static_cast<GLint>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX)), width, height);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Top 0 and bottom height make y grow downward, one unit per pixel.
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.05f);
  glColor4f(1, 1, 1, 1);
  glClearColor(0, 0, 0, 1);

  for (GLenum capability : {GL_FOG, GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_STENCIL_TEST, GL_NORMALIZE, GL_LIGHTING})
    glDisable(capability);
  glShadeModel(GL_FLAT);
  for (GLenum capability : {GL_COLOR_MATERIAL, GL_DITHER, GL_DEPTH_TEST, GL_POLYGON_SMOOTH, GL_POLYGON_OFFSET_POINT,
                            GL_AUTO_NORMAL})
    glDisable(capability);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);

  smoothing = true;
  sprites.bindSlotTextures(-1, -1, false, nullptr);
  pixelProjection = true;
}

void OpenGLDodureda::resize(int32_t width, int32_t height) {
  screenWidth = width;
  screenHeight = height;
  resetProjection(0, 0, 0, 0);
}

void OpenGLDodureda::syncGlState() {
  pixelProjection = false;
  // Without a live context the batch cannot be drawn, so it is discarded along with the cached
  // state.
  if (contextAlive) {
    syncDrawingState();
  } else {
    forgetDrawingState();
  }
}

void OpenGLDodureda::forgetDrawingState() {
  pixelProjection = false;
  quadBatch.discard();
  glState.forget();
}

double OpenGLDodureda::swapAndWait(void (*hook)()) {
  if (contextAlive) quadBatch.flush();  // everything batched belongs to this frame
  leaveSurface(*this);
  platform::swapBuffers(window);
  // Clearing right after the swap hands the next frame empty colour and depth buffers.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The pacing loop pumps messages through the same hook the caller passed in.
  PacingServices services{now, platform::sleepPrecisely, [this, hook] { pumpMessages(this, hook); }};
  return waitForFrameSlot(nextFrameTime, frameInterval, services);
}

void OpenGLDodureda::clearImageStore() {
  // Textures are deleted only while contextAlive is set.
  sprites.clearAll();
}

void OpenGLDodureda::releaseWindow() {
  if (!window) return;
  platform::makeCurrent(window, nullptr);
  platform::destroyWindow(window);
  window = nullptr;
}

OpenGLDodureda::~OpenGLDodureda() {
  // Order matters. Batched drawing and surfaces go first, then textures while the context still
  // exists. Full-screen is left next, and only then are the window and finally the context
  // destroyed.
  syncGlState();
  leaveSurface(*this);
  releaseSurfaces(*this);
  clearImageStore();
  if (window) setWindowed();
  releaseWindow();
  platform::deleteContext(context);
  context = nullptr;
  contextAlive = false;
  forgetDrawingState();
}

}  // namespace vxl
