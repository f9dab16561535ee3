// Loading and selecting fonts, the glyph grid, and the fonts of start-up.

#include <vxl/gfx2d.h>

#include "core/errors.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "files/pack_resolver.h"
#include "gfx2d/font.h"
#include "gfx2d/quad_batch.h"
#include "values/number_conversion.h"

namespace vxl {

// Null unless set; only drawLoadingText calls it here.
void (*textFrameDrawnHook)() = nullptr;

namespace {

// The error code reported whenever a font cannot be loaded.
constexpr int32_t noSuchFile = 3;

// A resolved font picture into the slot; the built-in font takes the slot
// when the picture does not decode, so text never vanishes.
bool fillFontSlot(OpenGLDodureda& renderer, int32_t font, const ResolvedFile& resolved) {
  SpriteStore& sprites = renderer.sprites;
  // Succeeds only when the resolved picture loads into the font slot with the font colour key.
  if (resolved && sprites.loadImageSlot(fontSlotNumber(font), resolved.name.c_str(), sprites.fontColourKey, false))
    return true;
  // Whatever the previous picture was, the slot now holds the built-in font.
  loadBuiltInFont(font);
  return false;
}

}  // namespace

FontGrid fontGrid(const SpriteSlot& slot) {
  FontGrid grid;
  // For example, 128 x 64 gives 8 rows of 8 x 8 cells, while 64 x 128 gives 16 rows of 4 x 8
  // cells.
  grid.rows = slot.width < slot.height ? 16 : 8;
  grid.cellWidth = slot.width / fontGridColumns;
  grid.cellHeight = slot.height / grid.rows;
  return grid;
}

bool loadFont(const TextValue& file, double fontNumber) {
  clearErrorCode();
  // The current font changes even if the load below fails.
  const int32_t font = clampFontNumber(integerArgument(fontNumber));
  runtime.currentFont = font;
  OpenGLDodureda* renderer = runtime.renderer;
  // Without a live context, nothing is loaded and the error code is 3.
  if (renderer == nullptr || !renderer->contextAlive) {
    setErrorCode(noSuchFile);
    return false;
  }
  // On a failed decode the slot still holds the built-in font, yet the call reports failure.
  if (fillFontSlot(*renderer, font, resolveMediaFile(file.buffer))) return true;
  setErrorCode(noSuchFile);
  return false;
}

void selectFont(double font) { runtime.currentFont = clampFontNumber(integerArgument(font)); }

void getFontGlyphSize(int32_t& width, int32_t& height) {
  // Both are 0 when there is no renderer.
  width = height = 0;
  if (runtime.renderer == nullptr) return;
  const FontGrid grid = fontGrid(runtime.renderer->sprites.slot(fontSlotNumber(runtime.currentFont)));
  width = grid.cellWidth;
  height = grid.cellHeight;
}

void getFontGlyphSize(double& width, double& height) {
  int32_t w, h;
  getFontGlyphSize(w, h);
  width = w;
  height = h;
}

void drawLoadingText() {
  OpenGLDodureda* renderer = runtime.renderer;
  if (renderer == nullptr) return;
  static const TextValue loading("Loading...");
  int32_t glyphWidth, glyphHeight;
  getFontGlyphSize(glyphWidth, glyphHeight);
  // Centred by the grid width. For example, screen 640, 10 characters and 8-pixel glyphs give x =
  // 280.
  const int32_t x = (renderer->screenWidth - static_cast<int32_t>(loading.length) * glyphWidth) / 2;
  const int32_t y = (renderer->screenHeight - glyphHeight) / 2;
  printText(runtime.currentFont, loading, x, y, 0);
  if (textFrameDrawnHook != nullptr) {
    // Batched glyphs must reach the frame before the hook reads it back.
    quadBatch.flush();  // the hook reads the frame back
    textFrameDrawnHook();
  }
}

void loadStartupFont() {
  OpenGLDodureda* renderer = runtime.renderer;
  if (renderer == nullptr || !renderer->contextAlive) return;
  // The PNG wins over the BMP. Only the first name found is tried, and if it does not decode, slot
  // 0 gets the built-in font. When neither name is found, slot 0 stays as it was.
  for (const char* name : {"smalfont.png", "smalfont.bmp"}) {
    const ResolvedFile resolved = resolveMediaFile(name);
    if (resolved) {
      fillFontSlot(*renderer, 0, resolved);
      return;
    }
  }
}

}  // namespace vxl
