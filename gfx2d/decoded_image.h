#pragma once
// DecodedImage: an RGBA picture as the decoders produce it, and the decoders.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vxl {

// 4 bytes per pixel (red, green, blue, alpha), top row first, no padding.
struct DecodedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<uint8_t[]> pixels;
  size_t capacity = 0;  // bytes allocated

  // Sizes the image for w x h pixels, reusing the buffer when it is large
  // enough, and zero-fills the pixel area. Returns the pixels.
  uint8_t* prepare(int32_t w, int32_t h);
  // Empty again: sizes and capacity 0, buffer freed.
  void clear();
  uint8_t* pixel(int32_t x, int32_t y) { return pixels.get() + (static_cast<size_t>(y) * width + x) * 4; }
  const uint8_t* pixel(int32_t x, int32_t y) const {
    return pixels.get() + (static_cast<size_t>(y) * width + x) * 4;
  }
};

// Colours are packed red | green << 8 | blue << 16; -1 disables keying.
constexpr int32_t noColourKey = -1;

// Pictures beyond these sizes are refused before anything is allocated: a
// corrupt header must not make a small file ask for gigabytes.
constexpr int32_t maxImageSide = 32767;
constexpr int64_t maxImagePixels = int64_t{1} << 26;
bool isAcceptableImageSize(int64_t width, int64_t height);

// Each decoder reads a disk file or a "mem://" memory file. On failure the
// image is left empty or untouched and the result is false; a decoder that
// does not recognise the data fails at once so the next one can be tried.
bool decodeBmp(DecodedImage& image, const char* name, int32_t colourKey);
bool decodePng(DecodedImage& image, const char* name, int32_t colourKey);
bool decodeJpeg(DecodedImage& image, const char* name);

// The same decoders over bytes already in memory. `name` only appears in
// the PNG decoder's messages.
bool decodeBmpBytes(DecodedImage& image, const uint8_t* data, size_t size, int32_t colourKey);
bool decodePngBytes(DecodedImage& image, const uint8_t* data, size_t size, int32_t colourKey,
                    const char* name = "");
bool decodeJpegBytes(DecodedImage& image, const uint8_t* data, size_t size);

// BMP, then PNG, then JPEG: the order sprites, fonts and backgrounds use.
bool decodeAnyImage(DecodedImage& image, const char* name, int32_t colourKey);

}  // namespace vxl
