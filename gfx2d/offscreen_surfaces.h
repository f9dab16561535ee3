#pragma once
// Offscreen surfaces: drawing redirected into a sprite's picture, through a
// framebuffer object when the driver has them, else emulated in the top-left
// corner of the back buffer (the window contents there are kept in the
// scratch slot meanwhile and put back when the surface is left).

#include <array>
#include <cstdint>

namespace vxl {

class OpenGLDodureda;

constexpr int32_t surfaceCount = 32;
// The last sprite slot holds the window contents an emulated surface hides.
constexpr int32_t surfaceScratchSlot = 65503;

struct OffscreenSurface {
  uint32_t framebuffer;       // 0 = none
  uint32_t depthBuffer;       // depth renderbuffer; 0 = none
  uint32_t savedFramebuffer;  // binding to restore when the surface is left
  int32_t surfaceWidth;       // texture width; non-zero only with a framebuffer object
  int32_t surfaceHeight;
  int32_t spriteSlot;  // the slot holding the surface's picture
};

struct SurfaceTable {
  std::array<OffscreenSurface, surfaceCount> records{};
  // The texture each surface made, so that creating the surface again can
  // delete it even when the new picture goes into another slot.
  std::array<uint32_t, surfaceCount> madeTextures{};
  int32_t currentSurface = -1;  // -1: drawing goes to the window
};

// Makes surface n (0..31) draw into `slot`, a w x h picture.
void createSurface(OpenGLDodureda& renderer, int32_t n, int32_t slot, int32_t w, int32_t h);
// n < 0: back to the window; 0..31: draw into surface n; others: nothing.
void useSurface(OpenGLDodureda& renderer, int32_t n);
// Ends drawing into a surface (if any) and sets the 2D projection of the
// whole window.
void leaveSurface(OpenGLDodureda& renderer);
// Deletes every framebuffer object and depth buffer (renderer destruction).
void releaseSurfaces(OpenGLDodureda& renderer);

// The size of the current drawing target: the surface's picture, or the
// window.
int32_t targetHeight(const OpenGLDodureda& renderer);
bool drawingIntoFramebuffer(const OpenGLDodureda& renderer);

}  // namespace vxl
