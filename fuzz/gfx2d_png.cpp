// The PNG decoder on arbitrary bytes: it must fail cleanly or produce an
// image whose every pixel can be read.

#include <cstddef>
#include <cstdint>

#include "gfx2d/decoded_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxl::DecodedImage image;
  if (vxl::decodePngBytes(image, data, size, 0x008000FF, "fuzz.png")) {
    const size_t bytes = static_cast<size_t>(image.width) * image.height * 4;
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < bytes; i += 61) sum = sum + image.pixels[i];
    if (bytes > 0) sum = sum + image.pixels[bytes - 1];
  }
  return 0;
}
