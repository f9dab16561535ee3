// PNG pictures through libpng, expanded to 8-bit grey, RGB or RGBA.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx2d/decoded_image.h"
#include "gfx2d/image_source.h"
#include "gfx2d/pixel_key.h"

namespace vxl {
namespace {

// Added to the row buffer's size on top of height times row bytes; no row pointer starts inside
// these extra bytes.
constexpr size_t spareRowBytes = 72;

// The in-memory byte source given to libpng as both its read pointer and its error pointer. Each
// read advances position, and recordError sets failed before it long-jumps.
struct PngInput {
  const uint8_t* data;
  size_t size;
  size_t position;
  bool failed;
};

// Compares n with the bytes left instead of adding n to position, so a large n cannot overflow.
// For example, with size 100, position 96 and n 8, 8 > 4, so png_error goes through recordError
// instead of copying.
void readFromInput(png_structp png, png_bytep out, png_size_t n) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  if (n > input->size - input->position) png_error(png, "unexpected end of data");
  std::memcpy(out, input->data + input->position, n);
  input->position += n;
}

// libpng must never return from its error handler: the failure goes back to
// the set-jump point in decodePngBytes.
[[noreturn]] void recordError(png_structp png, png_const_charp) {
  // Marks the failure on the shared input and then jumps back to the setjmp in decodePngBytes.
  static_cast<PngInput*>(png_get_error_ptr(png))->failed = true;
  png_longjmp(png, 1);
}

// Warnings are dropped, so libpng prints nothing for them.
void ignoreWarning(png_structp, png_const_charp) {}

// Grey copies its one value into red, green and blue with alpha 255. RGB goes through the colour
// key. Four channels are copied as they are, so their own alpha is kept and no key is applied. The
// input steps by the channel count and the output by 4.
void convertRows(DecodedImage& image, png_bytep const* rows, int channels, int32_t colourKey) {
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* in = rows[y];
    uint8_t* out = image.pixel(0, y);
    for (int32_t x = 0; x < image.width; ++x, out += 4, in += channels) {
      if (channels == 1) {
        out[0] = out[1] = out[2] = in[0];
        out[3] = 255;
      } else if (channels == 3) {
        writeKeyedPixel(out, in[0], in[1], in[2], colourKey);
      } else {
        std::memcpy(out, in, 4);
      }
    }
  }
}

}  // namespace

bool decodePngBytes(DecodedImage& image, const uint8_t* data, size_t size, int32_t colourKey,
                    const char* name) {
  // Only bytes 1 to 3 of the signature are checked; byte 0 is not looked at.
  if (size < 4 || data[1] != 'P' || data[2] != 'N' || data[3] != 'G') return false;

  // Lives on this stack frame for the whole call, so its address stays valid as the io and error
  // pointer until png_destroy_read_struct.
  PngInput input{data, size, 0, false};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, recordError, ignoreWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Changed between the set-jump point and a possible long jump back to it.
  uint8_t* volatile buffer = nullptr;
  png_bytep* volatile rows = nullptr;
  // Set only after the conversion finishes; after a long jump it is still false.
  volatile bool decoded = false;

  // Returns 0 on the first pass. Any libpng error comes back here with 1, skips the whole block
  // and goes straight to the cleanup.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &input, readFromInput);
    png_read_info(png, info);
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, transparency chunk to alpha
    // 16-bit samples become 8 bits, and packing gives sub-byte samples one byte each.
    png_set_strip_16(png);
    png_set_packing(png);
    // Makes png_read_image return whole deinterlaced rows.
    png_set_interlace_handling(png);
    // Needed so the channel, depth and row-byte queries below describe the transformed rows.
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Two channels (grey with alpha) are not accepted.
    bool usable = !input.failed && (channels == 1 || channels == 3 || channels == 4);
    if (usable && bitDepth != 8) {
      std::printf("File %s has bit depth %d.\n", name, bitDepth);
      std::puts("Only bit depth of 8 is supported.");
      usable = false;
    }
    if (usable && colourType != PNG_COLOR_TYPE_GRAY && colourType != PNG_COLOR_TYPE_RGB &&
        colourType != PNG_COLOR_TYPE_RGB_ALPHA) {
      std::printf("File %s has unsupported color type.\n", name);
      std::puts("Types GRAY, RGB and RGB_ALPHA are supported.");
      usable = false;
    }
    const size_t rowBytes = png_get_rowbytes(png, info);
    // The row-byte check keeps convertRows inside each row; a 10-pixel RGB picture, for example,
    // needs at least 30 row bytes.
    if (usable && isAcceptableImageSize(width, height) && rowBytes >= width * static_cast<size_t>(channels)) {
      buffer = static_cast<uint8_t*>(std::malloc(height * rowBytes + spareRowBytes));
      rows = static_cast<png_bytep*>(std::malloc(height * sizeof(png_bytep)));
      if (buffer != nullptr && rows != nullptr) {
        // Row y starts at y times rowBytes in the one buffer, so with 30-byte rows, row 2 starts
        // at offset 60.
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = buffer + y * rowBytes;
        png_read_image(png, rows);
        if (!input.failed) {
          image.prepare(static_cast<int32_t>(width), static_cast<int32_t>(height));
          convertRows(image, rows, channels, colourKey);
          decoded = true;
        }
      }
    }
  }
  // Reached after success, after a rejection and after a long jump alike; freeing a null pointer
  // does nothing when nothing was allocated.
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(rows);
  std::free(buffer);
  return decoded;
}

// The name opens the file and is also the name printed in the bit-depth and colour-type messages.
bool decodePng(DecodedImage& image, const char* name, int32_t colourKey) {
  ImageSource source;
  return source.open(name) && decodePngBytes(image, source.data(), source.size(), colourKey, name);
}

}  // namespace vxl
