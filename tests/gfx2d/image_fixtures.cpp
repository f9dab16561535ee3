/*
 * Builds PNG files in memory with libpng. makePng points libpng's writer at a byte vector, so
 * appendToBytes collects each block libpng emits and noFlush ignores flushes. It then writes the
 * header and each row in turn.
 */
#include "gfx2d/image_fixtures.h"

#include <png.h>

namespace vxl::test {
namespace {

void appendToBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

void noFlush(png_structp) {}

}  // namespace

Bytes makePng(int width, int height, int colourType, int bitDepth, const Bytes& samples) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, appendToBytes, noFlush);
  png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Each row's length is the sample count divided by the height: for example, 6144 bytes over 32
  // rows gives 192 bytes per row.
  const size_t rowBytes = samples.size() / height;
  for (int y = 0; y < height; ++y) png_write_row(png, samples.data() + y * rowBytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace vxl::test
