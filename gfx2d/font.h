#pragma once
// Bitmap fonts: one picture holding a grid of 16 columns of equally sized
// character cells, kept in one of the 32 font slots at the end of the sprite
// table. The text commands draw with the current font; the 3D layer places
// text in the scene through printText3D.

#include <cstdint>

#include <vxl/text_value.h>

#include "gfx2d/sprite_store.h"

namespace vxl {

class OpenGLDodureda;

constexpr int32_t fontGridColumns = 16;
constexpr int32_t builtInFontWidth = 128;
constexpr int32_t builtInFontHeight = 64;

inline int32_t clampFontNumber(int32_t font) { return font < 0 ? 0 : font >= fontSlotCount ? fontSlotCount - 1 : font; }
inline int32_t fontSlotNumber(int32_t font) { return firstFontSlot + clampFontNumber(font); }

// The cell layout of a font picture of W x H pixels: 16 columns always; 16
// rows (256 characters) when W < H, else 8 rows (128 characters).
struct FontGrid {
  int32_t rows = 8;
  int32_t cellWidth = 0;   // W div 16
  int32_t cellHeight = 0;  // H div rows
  int32_t characters() const { return rows * fontGridColumns; }
  // Cell of a byte: codes beyond the grid wrap around.
  int32_t cellOf(unsigned char code) const { return code % characters(); }
};
FontGrid fontGrid(const SpriteSlot& slot);

// The built-in font picture: 128 x 64 RGBA, 8 x 8 cells, white glyphs with
// a dark outline on the four sides, codes 0 to 31 empty.
DecodedImage builtInFontImage();
// Uploads the built-in font into font slot `font` (clamped to 0..31).
void loadBuiltInFont(int32_t font);

// 2D text with font `font` at (x, y, z), the pen starting at the next whole
// pixel. Every byte is a glyph: no line breaks, no proportional spacing.
void printText(int32_t font, const TextValue& text, double x, double y, double z);
// Text in the 3D scene facing the camera. With a size, glyphs are squares of
// size x cell width scene units, the text centred on the point and standing
// on it; with size 0 the point is projected and the text drawn in screen
// pixels, centred on it with its bottom there (nothing when the point's clip
// w is 0).
void printText3D(int32_t font, const TextValue& text, double x, double y, double z, double size);

// Start-up: "Loading..." centred on the screen with the current font.
void drawLoadingText();
// Start-up: "smalfont.png", else "smalfont.bmp", found through the memory
// resolver, becomes font 0; without either the built-in font stays.
void loadStartupFont();

// Called when set, right after start-up has drawn "Loading..." and after
// each frame of line input is drawn, before the frame is presented: lets
// tests read back what these frames show.
extern void (*textFrameDrawnHook)();

}  // namespace vxl
