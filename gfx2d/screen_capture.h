#pragma once
// Reading the drawing back: single pixels, the key colour as the framebuffer
// stores it, rectangles copied into sprites, and the screen or a sprite
// written to a BMP or PNG file.

#include <cstdint>

namespace vxl {

class OpenGLDodureda;

// The transparent colour of sprites as the current drawing target stores it
// (it can differ from the key on displays with fewer colour bits). `keyed`
// is false when there is no transparent colour.
struct KeyColour {
  bool keyed = false;
  uint8_t red = 0, green = 0, blue = 0;
  bool matches(uint8_t r, uint8_t g, uint8_t b) const { return keyed && r == red && g == green && b == blue; }
};

// Packed red | green << 8 | blue << 16 of the current target's pixel, y from
// the top; 0 outside the target.
int32_t readTargetPixel(OpenGLDodureda& renderer, int32_t x, int32_t y);
KeyColour displayedKeyColour(OpenGLDodureda& renderer);

// Copies the w x h rectangle at (x, y) of the current target into `slot`,
// whose texture sides become 16 doubled until they hold the rectangle.
void grabSpriteRectangle(OpenGLDodureda& renderer, int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h);

bool saveScreenImage(OpenGLDodureda& renderer, const char* name);
bool saveSpriteImage(OpenGLDodureda& renderer, const char* name, int32_t slot);

// Test switch: grabs treat the framebuffer as having no alpha channel, which
// takes the path that keys the transparent colour by hand.
void pretendNoAlphaBits(bool on);

// 16 doubled until it reaches `side`, doubled at least once.
int32_t grabTextureSide(int32_t side);

}  // namespace vxl
