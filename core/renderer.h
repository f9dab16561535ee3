#pragma once
// The renderer: the main window, its OpenGL context, the 2D projection every
// frame starts from, and frame pacing. The sprite tables of the same object
// live in the sprite store (gfx2d).

#include <cstdint>

#include "gfx2d/offscreen_surfaces.h"
#include "gfx2d/sprite_store.h"

namespace vxl {

class OpenGLDodureda {
 public:
  OpenGLDodureda() = default;
  virtual ~OpenGLDodureda();
  OpenGLDodureda(const OpenGLDodureda&) = delete;
  OpenGLDodureda& operator=(const OpenGLDodureda&) = delete;

  // Creates the window and the GL context and shows the window. A width or
  // height of 0 adopts the created window's; a colour depth of 0 the
  // desktop's. With `multisampleSamples` > 0 a multisampled format is looked
  // for, halving the count down to 1 until the driver offers one.
  bool openWindow(int32_t width, int32_t height, int32_t colourDepth, int32_t frameRate, int32_t multisampleSamples);

  bool setWindowed();    // leaves full-screen; decorated window of the screen size
  bool setFullscreen();  // display mode of the screen size; on refusal windowed
  void hideWindow();

  // 2D viewport (y counted from the top) and fixed-function state. A width
  // or height of 0 or less covers the whole screen.
  void resetProjection(int32_t x, int32_t y, int32_t width, int32_t height);
  void resize(int32_t width, int32_t height);

  // Swaps the buffers, clears them and waits for the next frame slot,
  // pumping messages through `hook`. Returns the milliseconds spent plus 1.
  double swapAndWait(void (*hook)());

  // Draws whatever 2D drawing is still batched and forgets the GL state the
  // 2D commands cache. Call before reading pixels, before changing GL state
  // outside the 2D commands (3D engine, shaders, surfaces, a user program's
  // own GL calls) and before presenting. Each 2D command afterwards sets
  // again what it needs; GL state changed behind a 2D command that followed
  // the call needs another call first.
  void syncGlState();

  // Clears every sprite slot and background tile set, deleting their textures
  // while the context is alive (used on destruction and when a multisampled
  // format replaces the context).
  void clearImageStore();

  float alpha = 1.0f;
  bool smoothing = true;
  void* window = nullptr;  // platform window handle; null when closed
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  int32_t colourDepth = 0;
  bool fullscreenActive = false;
  int32_t multisampleSamples = 0;
  int32_t viewportX = 0;
  int32_t viewportY = 0;
  int32_t viewportWidth = 0;
  int32_t viewportHeight = 0;
  bool contextAlive = false;
  double nextFrameTime = 0;
  double frameInterval = 0;
  void* context = nullptr;  // platform GL context; kept across window changes
  // The matrices are the 2D projection of resetProjection, one unit a pixel:
  // set there, cleared by syncGlState (whoever calls it may change them).
  bool pixelProjection = false;
  SpriteStore sprites{&contextAlive};  // sprite slots, masks, tile sets, colour keys
  SurfaceTable surfaces;               // offscreen surfaces and the current target

 private:
  bool createPlainWindow(int32_t width, int32_t height);
  void forgetDrawingState();  // drops the batch undrawn: the context is gone or new
  void adoptMultisampleFormat();
  void checkSoftwareRenderer();
  void releaseWindow();
};

// The number of samples of the first format `tryFormat` accepts, asking for
// `requested` samples and then half as many each time down to 1; 0 when none
// is accepted.
template <typename TryFormat>
int32_t findSampleCount(int32_t requested, TryFormat&& tryFormat) {
  for (int32_t n = requested; n > 0; n /= 2)
    if (tryFormat(n)) return n;
  return 0;
}

// True for software rasterisers: Mesa's ("llvmpipe", "softpipe",
// "Software Rasterizer") and the GDI driver of old Windows systems.
bool isSoftwareRenderer(const char* rendererName);

}  // namespace vxl
