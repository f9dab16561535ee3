#pragma once
// Writing captured pixels to BMP (24-bit) and PNG (8-bit RGBA) files. Files
// are written under a temporary name beside the target and renamed into
// place, so a failed write never leaves a partial file behind.

#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx2d/screen_capture.h"

namespace vxl {

// Rows bottom first, 3 bytes a pixel (blue, green, red), `stride` pixels
// from one row to the next.
struct CapturedPixels {
  const uint8_t* bgr = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  const uint8_t* pixel(int32_t x, int32_t row) const {
    return bgr + (static_cast<size_t>(row) * stride + x) * 3;
  }
};

// Names longer than 4 characters ending in ".png" in any letter case.
bool isPngName(std::string_view name);

// Key-coloured pixels are written as red 255, green 0, blue 128, the default
// transparent colour, so the picture loads back with them transparent.
std::vector<uint8_t> encodeBmp(const CapturedPixels& pixels, const KeyColour& key);
// Key-coloured pixels get alpha 0, all others 255. Empty on failure.
std::vector<uint8_t> encodePng(const CapturedPixels& pixels, const KeyColour& key);

// Replaces the file `name` with `bytes`; "mem://" names are refused. False
// when nothing was written (the old file, if any, stays).
bool writeWholeFile(std::string_view name, const std::vector<uint8_t>& bytes);

// The PNG writer for ".png" names, else the BMP writer.
bool writeCapturedPixels(std::string_view name, const CapturedPixels& pixels, const KeyColour& key);

}  // namespace vxl
