#pragma once
// Colours as the runtime's commands take them: one integer packed
// red | green << 8 | blue << 16 (0xBBGGRR, red in the low byte), for the 2D
// and the 3D commands alike; -1 means no colour.
//
//   vxl::drawRectangle(10, 10, 40, 20, vxl::rgb(0, 255, 0));  // green

#include <cstdint>

namespace vxl {

// Packs red, green and blue (each 0 .. 255; values outside are clamped) into
// a colour.
constexpr int32_t rgb(int red, int green, int blue) {
  auto component = [](int value) { return value < 0 ? 0 : value > 255 ? 255 : value; };
  return component(red) | component(green) << 8 | component(blue) << 16;
}

// A colour's red, green and blue, each 0 .. 255.
constexpr int colourRed(int32_t colour) { return colour & 0xFF; }
constexpr int colourGreen(int32_t colour) { return (colour >> 8) & 0xFF; }
constexpr int colourBlue(int32_t colour) { return (colour >> 16) & 0xFF; }

}  // namespace vxl
