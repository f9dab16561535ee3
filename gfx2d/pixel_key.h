#pragma once
// Writing one opaque decoded pixel, with the colour key applied.

#include <cstdint>

namespace vxl {

inline void writeKeyedPixel(uint8_t* out, uint8_t red, uint8_t green, uint8_t blue, int32_t colourKey) {
  const int32_t packed = red | green << 8 | blue << 16;
  if (colourKey != -1 && packed == colourKey) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  out[0] = red;
  out[1] = green;
  out[2] = blue;
  out[3] = 255;
}

}  // namespace vxl
