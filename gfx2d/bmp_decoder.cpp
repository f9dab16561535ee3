// BMP pictures: the core (12-byte) and information (40-byte) headers,
// uncompressed, at 1, 4, 8, 24 and 32 bits per pixel.

#include <cstring>

#include "gfx2d/decoded_image.h"
#include "gfx2d/image_source.h"
#include "gfx2d/pixel_key.h"

namespace vxl {
namespace {

constexpr size_t fileHeaderSize = 14;
constexpr uint32_t coreHeaderSize = 12;
constexpr uint32_t infoHeaderSize = 40;

class LittleEndianReader {
 public:
  LittleEndianReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool has(size_t n) const { return n <= size_ - position_; }
  uint32_t u16() { return take(2); }
  uint32_t u32() { return take(4); }
  size_t position() const { return position_; }

 private:
  uint32_t take(size_t n) {  // callers check has() first
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i) value |= uint32_t{data_[position_ + i]} << (8 * i);
    position_ += n;
    return value;
  }
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

struct BmpLayout {
  int64_t width = 0;
  int64_t height = 0;  // negative: rows stored top row first
  uint32_t bitsPerPixel = 0;
  uint32_t compression = 0;
  uint32_t pixelOffset = 0;
  size_t headersEnd = 0;
  bool core = false;
};

bool readLayout(LittleEndianReader& in, BmpLayout& layout) {
  if (!in.has(fileHeaderSize + 4)) return false;
  in.u16();  // "BM", checked by the caller
  in.u32();  // file size
  in.u32();  // two reserved fields
  layout.pixelOffset = in.u32();
  const uint32_t headerSize = in.u32();
  if (headerSize == coreHeaderSize) {
    if (!in.has(8)) return false;
    layout.core = true;
    layout.width = in.u16();
    layout.height = static_cast<int16_t>(in.u16());
    in.u16();  // planes
    layout.bitsPerPixel = in.u16();
  } else if (headerSize == infoHeaderSize) {
    if (!in.has(36)) return false;
    layout.width = static_cast<int32_t>(in.u32());
    layout.height = static_cast<int32_t>(in.u32());
    in.u16();  // planes
    layout.bitsPerPixel = in.u16();
    layout.compression = in.u32();
    for (int i = 0; i < 5; ++i) in.u32();  // image size, resolutions, colour counts
  } else {
    return false;
  }
  layout.headersEnd = in.position();
  return true;
}

}  // namespace

bool decodeBmpBytes(DecodedImage& image, const uint8_t* data, size_t size, int32_t colourKey) {
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return false;
  LittleEndianReader in(data, size);
  BmpLayout layout;
  if (!readLayout(in, layout) || layout.pixelOffset > size) return false;
  const uint32_t bpp = layout.bitsPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  // Run-length and bit-field pictures would come out as noise if their
  // bytes were taken as plain rows.
  if (layout.compression != 0) return false;
  const int64_t width = layout.width;
  const int64_t height = layout.height < 0 ? -layout.height : layout.height;
  if (!isAcceptableImageSize(width, height)) return false;

  // The palette lies between the headers and the pixel data: 4-byte entries
  // (blue, green, red, unused) after an information header, 3-byte entries
  // after a core header. Only the entries that fit are taken.
  const uint8_t* palette = data + layout.headersEnd;
  const size_t entrySize = layout.core ? 3 : 4;
  size_t paletteEntries = 0;
  size_t paletteEnd = layout.headersEnd;
  if (layout.pixelOffset > layout.headersEnd) {
    const size_t room = layout.pixelOffset - layout.headersEnd;
    // An information header's palette counts only from 41 bytes after the
    // file header on; shorter gaps hold no palette.
    if (layout.core || layout.pixelOffset - fileHeaderSize >= 41) {
      paletteEntries = room / entrySize;
      if (bpp <= 8 && paletteEntries > (size_t{1} << bpp)) paletteEntries = size_t{1} << bpp;
      paletteEnd = layout.pixelOffset;
    }
  }
  if (bpp <= 8 && paletteEntries == 0) return false;

  const size_t stride = ((static_cast<size_t>(width) * bpp + 7) / 8 + 3) / 4 * 4;
  const size_t pixelStart = paletteEnd > layout.headersEnd ? paletteEnd : layout.headersEnd;
  if (pixelStart > size || static_cast<size_t>(height) * stride > size - pixelStart) return false;

  // Validate palette indices before anything is written, so a refused file
  // leaves the image untouched.
  const uint8_t* rows = data + pixelStart;
  if (bpp <= 8) {
    const uint32_t mask = (1u << bpp) - 1;
    for (int64_t r = 0; r < height; ++r) {
      const uint8_t* row = rows + r * stride;
      for (int64_t x = 0; x < width; ++x) {
        const size_t bit = static_cast<size_t>(x) * bpp;
        const uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & mask;
        if (index >= paletteEntries) return false;
      }
    }
  }

  uint8_t* out = image.prepare(static_cast<int32_t>(width), static_cast<int32_t>(height));
  const bool topFirst = layout.height < 0;
  for (int64_t r = 0; r < height; ++r) {
    const uint8_t* row = rows + (topFirst ? r : height - 1 - r) * stride;
    uint8_t* target = out + static_cast<size_t>(r * width) * 4;
    for (int64_t x = 0; x < width; ++x, target += 4) {
      const uint8_t* bgr;
      if (bpp <= 8) {
        const size_t bit = static_cast<size_t>(x) * bpp;
        const uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        bgr = palette + index * entrySize;
      } else {
        bgr = row + static_cast<size_t>(x) * (bpp / 8);
      }
      writeKeyedPixel(target, bgr[2], bgr[1], bgr[0], colourKey);
    }
  }
  return true;
}

bool decodeBmp(DecodedImage& image, const char* name, int32_t colourKey) {
  ImageSource source;
  return source.open(name) && decodeBmpBytes(image, source.data(), source.size(), colourKey);
}

}  // namespace vxl
