// Drawing background tile sets, and the cross-fade to a new background.

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include <vxl/core.h>
#include <vxl/gfx2d.h>

#include "core/errors.h"
#include "core/frame_clock.h"
#include "core/gl_extensions.h"
#include "core/renderer.h"
#include "files/pack_resolver.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/gl_state_cache.h"
#include "gfx2d/quad_batch.h"

namespace vxl {

namespace {

constexpr double fadeMilliseconds = 1500;
// Tile-set slots used during the fade: slot 2 holds the grabbed screen and slot 1 the new picture,
// while slot 0 is the background itself.
constexpr int32_t fadeOldScreen = 2;
constexpr int32_t fadeNewPicture = 1;

}  // namespace

void drawTileSet(int32_t n) {
  OpenGLDodureda* renderer = drawingRenderer();
  if (renderer == nullptr || n < 0 || n >= tileSetCount) return;
  const TileSet& set = renderer->sprites.tileSet(n);
  if (set.columns == 0) return;
  glState.setCapability(GlStateCache::alphaTest, false);
  if (glExtensions.glActiveTextureARB != nullptr) glState.enableTexturing(1, false);
  glState.enableTexturing(0, true);
  glState.selectUnit(0);
  float x = 0;
  // Tiles are stored column by column: tile (c, r) is at c * tilesPerSide + r, and only the first
  // tilesPerSide columns and rows are drawn.
  for (int32_t c = 0; c < set.columns && c < tilesPerSide; ++c) {
    float y = 0;
    int32_t columnWidth = 0;
    for (int32_t r = 0; r < set.rows && r < tilesPerSide; ++r) {
      const int i = c * tilesPerSide + r;
      // A tile with no texture does not advance y.
      if (set.tileTexture[i] == 0) continue;
      glState.bindTexture(0, static_cast<GLuint>(set.tileTexture[i]));
      glState.textureFilter(0, GL_NEAREST);
      const float usedWidth = static_cast<float>(set.tileUsedWidth[i]);
      const float usedHeight = static_cast<float>(set.tileUsedHeight[i]);
      // Texture coordinates cover only the used part: 100 used pixels of a 128-pixel texture give
      // 0.78125.
      const float s = usedWidth / set.tileTextureWidth[i], t = usedHeight / set.tileTextureHeight[i];
      quadBatch.add(QuadBatch::Shape::fans, {BatchVertex{x, y + usedHeight, 0, 0},
                                             BatchVertex{x + usedWidth, y + usedHeight, s, 0},
                                             BatchVertex{x + usedWidth, y, s, t}, BatchVertex{x, y, 0, t}});
      // Rows advance by the full texture height, and a column's width is that of its last drawn
      // tile.
      y += static_cast<float>(set.tileTextureHeight[i]);
      columnWidth = set.tileTextureWidth[i];
    }
    x += static_cast<float>(columnWidth);
  }
  glState.setCapability(GlStateCache::alphaTest, true);
  renderer->sprites.bindSlotTextures(-1, -1, false, nullptr);
}

void fadeToBackground(const TextValue& file) {
  OpenGLDodureda* renderer = drawingRenderer();
  if (renderer == nullptr) return;
  clearErrorCode();
  const ResolvedFile resolved = resolveMediaFile(file.buffer);
  if (!resolved) {
    // Error 3 when the name resolves to nothing.
    setErrorCode(3);
    return;
  }
  // Kept alive across the presented frames, whatever the resolver does.
  const std::string name = resolved.name;
  int32_t blockSize = 0;
  // Holding the shared block keeps the memory-file data alive for the whole fade, even if the
  // resolver drops its own reference.
  const SharedBlock block = isMemoryFileName(name) ? findMemoryFile(name, blockSize) : nullptr;
  SpriteStore& sprites = renderer->sprites;
  // The current screen is grabbed before slot 0 is cleared, and the new picture loads beside it.
  sprites.grabScreenTiles(fadeOldScreen, renderer->screenWidth, renderer->screenHeight);
  sprites.loadTileSet(fadeNewPicture, name.c_str());
  sprites.clearTileSet(0);
  quadBatch.flush();
  glClear(GL_COLOR_BUFFER_BIT);

  // Both layers are added: the old screen fades out as the new one fades in.
  const double end = now() + fadeMilliseconds;
  // f is the fraction of the 1500 ms still left; with 750 ms left f is 0.5 and goes to the old
  // layer's alpha mode, and 0.5 to the new one's. The loop ends once f leaves the range between 0
  // and 1.
  for (float f = 0.9f; f > 0 && f < 1;) {
    applyAlphaMode(*renderer, f);
    drawTileSet(fadeOldScreen);
    applyAlphaMode(*renderer, 1 - f);
    drawTileSet(fadeNewPicture);
    presentFrame();
    f = static_cast<float>((end - now()) / fadeMilliseconds);
  }

  sprites.clearTileSet(fadeNewPicture);
  sprites.clearTileSet(fadeOldScreen);
  // The new picture loads again, into slot 0, as the lasting background.
  if (!sprites.loadTileSet(0, name.c_str())) setErrorCode(3);
  applyAlphaMode(*renderer, 0);
  drawTileSet(0);
  presentFrame();
}

}  // namespace vxl
