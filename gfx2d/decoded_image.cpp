/*
 * Validates image sizes and manages the reusable RGBA buffer that every decoder fills through
 * prepare.
 */
#include "gfx2d/decoded_image.h"

#include <cstring>

namespace vxl {

bool isAcceptableImageSize(int64_t width, int64_t height) {
  // The product is taken in 64 bits, so the area check cannot overflow.
  return width > 0 && height > 0 && width <= maxImageSide && height <= maxImageSide &&
         width * height <= maxImagePixels;
}

uint8_t* DecodedImage::prepare(int32_t w, int32_t h) {
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  // The buffer is replaced only when too small, so capacity may exceed w x h x 4; the old buffer
  // is freed before the new one is allocated.
  if (!pixels || capacity < bytes) {
    pixels.reset();
    pixels.reset(new uint8_t[bytes]);
    capacity = bytes;
  }
  width = w;
  height = h;
  std::memset(pixels.get(), 0, bytes);
  return pixels.get();
}

void DecodedImage::clear() {
  pixels.reset();
  width = height = 0;
  capacity = 0;
}

}  // namespace vxl
