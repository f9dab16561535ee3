// The built-in font, used whenever no font picture can be loaded: 96 glyphs
// of 5 x 6 pixels drawn white with a dark one-pixel outline, so that text
// stays readable on light and dark backgrounds alike.

#include <cstdint>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "gfx2d/font.h"
#include "gfx2d/texture_upload.h"

namespace vxl {

namespace {

constexpr int32_t glyphColumns = 5;
constexpr int32_t glyphRows = 6;
constexpr int32_t cellSide = 8;
constexpr int32_t firstGlyph = 32;

// Codes 32 to 127. Bit (row x 5 + column) is the pixel in that column
// (0 to 4) and row (0 to 5, top first) of the glyph.
constexpr uint32_t glyphMasks[96] = {
    0x00000000, 0x08021080, 0x00002940, 0x15F57D40, 0x08E619C4, 0x14222140, 0x0ED114E0, 0x00001080,
    0x08210880, 0x04421040, 0x09575480, 0x08471080, 0x04400000, 0x00070000, 0x08000000, 0x04222100,
    0x00E5294E, 0x004210C4, 0x00E1390E, 0x00E4390E, 0x0084394A, 0x00E4384E, 0x00E5384E, 0x0042210E,
    0x00E5394E, 0x00E4394E, 0x00020080, 0x00220080, 0x00820888, 0x000701C0, 0x00222082, 0x0040310E,
    0x00E0B526, 0x00A5394E, 0x00E5194E, 0x00E5094E, 0x00E52946, 0x00E1384E, 0x0021384E, 0x00E5284E,
    0x00A5394A, 0x00E2108E, 0x00E5210C, 0x00A5194A, 0x00E10842, 0x015AD6BF, 0x00A5294E, 0x00E5294E,
    0x0021394E, 0x00F294A7, 0x00A5194E, 0x00E4384E, 0x0042108E, 0x00E5294A, 0x0045294A, 0x01FAD6B5,
    0x00A5114A, 0x0042394A, 0x00E1110E, 0x00610846, 0x01041041, 0x00621086, 0x00000144, 0x00E00000,
    0x00000082, 0x00E53000, 0x00E53842, 0x00E13800, 0x00E53908, 0x08273800, 0x00423888, 0x08873800,
    0x00A51842, 0x00421004, 0x04421004, 0x00A32842, 0x00421084, 0x015ABC00, 0x00A51800, 0x00E53800,
    0x04E51800, 0x10E53000, 0x00253800, 0x00E409C0, 0x00C23884, 0x00C52800, 0x00452800, 0x00EAD400,
    0x00A22800, 0x1C872800, 0x00E121C0, 0x00821888, 0x00421084, 0x00223082, 0x0002A800, 0x3F18C63F,
};

bool glyphPixel(uint32_t mask, int32_t column, int32_t row) {
  if (column < 0 || column >= glyphColumns || row < 0 || row >= glyphRows) return false;
  return (mask >> (row * glyphColumns + column)) & 1u;
}

// Cell pixel (px, py) shows glyph pixel (px - 1, py - 1).
bool whiteAt(uint32_t mask, int32_t px, int32_t py) { return glyphPixel(mask, px - 1, py - 1); }

void setPixel(uint8_t* pixel, uint8_t grey, uint8_t alpha) {
  pixel[0] = pixel[1] = pixel[2] = grey;
  pixel[3] = alpha;
}

}  // namespace

DecodedImage builtInFontImage() {
  DecodedImage image;
  image.prepare(builtInFontWidth, builtInFontHeight);
  for (int32_t code = firstGlyph; code < 128; ++code) {
    const uint32_t mask = glyphMasks[code - firstGlyph];
    const int32_t left = (code % fontGridColumns) * cellSide, top = (code / fontGridColumns) * cellSide;
    // Column 7 of every cell stays transparent: the gap between letters.
    for (int32_t py = 0; py < cellSide; ++py) {
      for (int32_t px = 0; px < cellSide - 1; ++px) {
        uint8_t* pixel = image.pixel(left + px, top + py);
        if (whiteAt(mask, px, py)) {
          setPixel(pixel, 255, 255);
        } else if (whiteAt(mask, px + 1, py) || whiteAt(mask, px - 1, py) || whiteAt(mask, px, py - 1) ||
                   whiteAt(mask, px, py + 1)) {
          setPixel(pixel, 8, 255);
        }
      }
    }
  }
  return image;
}

void loadBuiltInFont(int32_t font) {
  OpenGLDodureda* renderer = runtime.renderer;
  if (renderer == nullptr || !renderer->contextAlive) return;
  const int32_t slotNumber = fontSlotNumber(font);
  renderer->sprites.clearSlot(slotNumber);
  SpriteSlot& slot = renderer->sprites.slot(slotNumber);
  if (!uploadTexture(builtInFontImage(), 0, 0, 0, 0, slot.texture, nullptr, false, true)) return;
  slot.textureWidth = slot.width = builtInFontWidth;
  slot.textureHeight = slot.height = builtInFontHeight;
}

}  // namespace vxl
