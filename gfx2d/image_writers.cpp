/*
 * Encodes captured bottom-first BGR pixels in memory as a 24-bit BMP or an 8-bit RGBA PNG,
 * applying the colour key while encoding, then writes the bytes to a temporary file beside the
 * target and renames it over the target. libpng writes into a vector through appendToOutput, and
 * its errors return through recordError's long jump into runPngWriter.
 */
#include "gfx2d/image_writers.h"

#include <png.h>

#include <cstdio>
#include <random>
#include <string>

#include "files/ascii_case.h"
#include "files/memory_files.h"
#include "platform/file_system.h"

namespace vxl {

namespace {

// Low byte first, as BMP header fields are stored: value 54 with 4 bytes gives 36 00 00 00.
void putLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

struct PngOutput {
  std::vector<uint8_t>* bytes;
  bool failed;
};

// libpng's write callback appends each encoded chunk to the vector named by the io pointer that
// png_set_write_fn installed.
void appendToOutput(png_structp png, png_bytep data, png_size_t n) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  output->bytes->insert(output->bytes->end(), data, data + n);
}

// Output goes to memory, so there is nothing to flush.
void flushNothing(png_structp) {}

// libpng must never return from its error handler: the failure goes back to
// the set-jump point in encodePng.
[[noreturn]] void recordError(png_structp png, png_const_charp) {
  // The flag lets encodePng discard the partial bytes once control is back.
  static_cast<PngOutput*>(png_get_error_ptr(png))->failed = true;
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Runs libpng over rows already laid out; kept apart from encodePng so that
// nothing with a destructor lives between set-jump and long-jump.
bool runPngWriter(png_structp png, png_infop info, int32_t w, int32_t h, png_bytep* rows) {
  // setjmp returns non-zero when recordError jumps back, so any libpng error ends the write here
  // with false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // png_set_bgr makes libpng read each pixel blue first, so the bytes copied in encodePng need no
  // swapping.
  png_set_bgr(png);  // rows are blue, green, red, alpha
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// The random suffix makes a clash with another temporary file for the same target unlikely:
// "a.png" becomes something like "a.png.vxl123456789.tmp".
std::string temporaryNameBeside(const std::string& path) {
  static std::mt19937 generator{std::random_device{}()};
  return path + ".vxl" + std::to_string(generator() % 1000000000u) + ".tmp";
}

}  // namespace

bool isPngName(std::string_view name) {
  // At least one character must come before the extension, so ".png" on its own is not a PNG name.
  return name.size() > 4 && equalIgnoringAsciiCase(name.substr(name.size() - 4), ".png");
}

std::vector<uint8_t> encodeBmp(const CapturedPixels& pixels, const KeyColour& key) {
  const uint32_t w = static_cast<uint32_t>(pixels.width), h = static_cast<uint32_t>(pixels.height);
  // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const uint32_t rowSize = (3 * w + 3) & ~3u;
  std::vector<uint8_t> out;
  // 54 header bytes: a 14-byte file header, then a 40-byte info header.
  out.reserve(54 + static_cast<size_t>(rowSize) * h);
  out.push_back('B');
  out.push_back('M');
  // The file size field counts the padded rows plus the 54 header bytes.
  putLittleEndian(out, rowSize * h + 54, 4);
  putLittleEndian(out, 0, 2);
  putLittleEndian(out, 0, 2);
  putLittleEndian(out, 54, 4);
  putLittleEndian(out, 40, 4);
  putLittleEndian(out, w, 4);
  // A positive height means rows are stored bottom first, which matches the captured order, so
  // rows are copied without flipping.
  putLittleEndian(out, h, 4);
  putLittleEndian(out, 1, 2);
  // One plane, 24 bits per pixel.
  putLittleEndian(out, 24, 2);
  putLittleEndian(out, 0, 4);  // no compression
  putLittleEndian(out, 0, 4);  // image size: implied
  putLittleEndian(out, 10000, 4);
  putLittleEndian(out, 10000, 4);
  putLittleEndian(out, 0, 4);
  putLittleEndian(out, 0, 4);
  for (uint32_t row = 0; row < h; ++row) {
    const size_t start = out.size();
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = pixels.pixel(static_cast<int32_t>(x), static_cast<int32_t>(row));
      // The key is tested as red, green, blue, so the BGR bytes are passed in reverse.
      if (key.matches(p[2], p[1], p[0])) {
        // In BMP byte order: blue 128, green 0, red 255.
        out.insert(out.end(), {128, 0, 255});
      } else {
        out.insert(out.end(), {p[0], p[1], p[2]});
      }
    }
    // Pads the row with zero bytes up to rowSize.
    out.resize(start + rowSize, 0);
  }
  return out;
}

std::vector<uint8_t> encodePng(const CapturedPixels& pixels, const KeyColour& key) {
  std::vector<uint8_t> bytes;
  if (pixels.width <= 0 || pixels.height <= 0) return bytes;
  const int32_t w = pixels.width, h = pixels.height;
  // Top row first: stored row h - 1 - r comes from read row r.
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (int32_t r = 0; r < h; ++r) {
    // PNG stores the top row first while captured rows come bottom first: with h = 3, read row 0
    // lands in stored row 2.
    uint8_t* out = &bgra[static_cast<size_t>(h - 1 - r) * w * 4];
    rows[static_cast<size_t>(h - 1 - r)] = out;
    for (int32_t x = 0; x < w; ++x, out += 4) {
      const uint8_t* p = pixels.pixel(x, r);
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      out[3] = key.matches(p[2], p[1], p[0]) ? 0 : 255;
    }
  }
  PngOutput output{&bytes, false};
  // The error pointer given here is what recordError reads back through png_get_error_ptr.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, recordError, ignoreWarning);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  bool written = false;
  if (info != nullptr) {
    // Output goes through appendToOutput into `bytes`, not to a FILE.
    png_set_write_fn(png, &output, appendToOutput, flushNothing);
    written = runPngWriter(png, info, w, h, rows.data());
  }
  // The info struct is destroyed only when it was created.
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  // Any failure yields an empty vector, which writeWholeFile refuses, so partial PNG data is never
  // written.
  if (!written || output.failed) bytes.clear();
  return bytes;
}

bool writeWholeFile(std::string_view name, const std::vector<uint8_t>& bytes) {
  // Refusing empty bytes also covers an encoder's failure result.
  if (name.empty() || isMemoryFileName(name) || bytes.empty()) return false;
  const std::string path = platform::hostPath(name);
  const std::string temporary = temporaryNameBeside(path);
  platform::DiskFile file;
  if (!file.createNew(temporary)) return false;
  // A short write counts as failure.
  const bool complete = file.write(bytes.data(), static_cast<int64_t>(bytes.size())) ==
                        static_cast<int64_t>(bytes.size());
  file.close();
  // The target is replaced only after a complete write; on any failure the temporary file is
  // removed and the target stays as it was.
  if (!complete || std::rename(temporary.c_str(), path.c_str()) != 0) {
    platform::removeFile(temporary);
    return false;
  }
  return true;
}

bool writeCapturedPixels(std::string_view name, const CapturedPixels& pixels, const KeyColour& key) {
  if (isMemoryFileName(name)) return false;
  // The whole file is encoded in memory before anything touches the disk.
  return writeWholeFile(name, isPngName(name) ? encodePng(pixels, key) : encodeBmp(pixels, key));
}

}  // namespace vxl
