#pragma once
// What the drawing commands share: the renderer they draw with, slot checks
// and the smoothing switch.

#include <cstdint>

#include "gfx2d/vertex_list.h"

namespace vxl {

class OpenGLDodureda;
struct SpriteSlot;

// The renderer while its GL context is alive, else null (nothing to draw on).
OpenGLDodureda* drawingRenderer();

// The slot when the number lies in the table, else null: such calls are
// ignored rather than reading outside the table.
const SpriteSlot* slotForDrawing(OpenGLDodureda& renderer, int32_t slot);

// Linear or nearest filtering, as `smoothing` says, on the bound texture.
void applySmoothing(const OpenGLDodureda& renderer);

// The shortcuts that draw the same pixels faster: the GL state cache, quad
// batching, nearest sampling of quads placed texel per pixel. On by default;
// off, the commands issue every GL call as they would without them (the
// reference the shortcuts are tested against).
void setDrawingShortcuts(bool on);
bool drawingShortcuts();

// The commands' alpha mode, shared with the fade and present-frame.
void applyAlphaMode(OpenGLDodureda& renderer, float mode);

// Draws the text vertex buffer (position and texture coordinates) with one
// vertex-array call as primitives of `mode` (GL_QUADS, GL_TRIANGLE_FAN, ...).
void drawTexturedVertices(const TextVertexBuffer& buffer, unsigned mode);

// Draws background tile set `set` (0 is the background image) from the top
// left of the viewport.
void drawTileSet(int32_t set);

// A sprite standing upright in the 3D scene, always facing the camera; the
// point is the middle of its bottom edge.
void drawSpriteFacingCamera(int32_t slot, float x, float y, float z, float scale);

}  // namespace vxl
