#pragma once
// Small pictures built in memory for the decoder and sprite-store tests.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vxl::test {

using Bytes = std::vector<uint8_t>;

inline void putLittleEndian(Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A BMP file: headers, palette bytes as given, then the stored rows as given.
struct BmpFile {
  uint32_t headerSize = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bitsPerPixel = 24;
  uint32_t compression = 0;
  Bytes palette;  // 4 bytes an entry after a 40-byte header, 3 after a 12-byte one
  Bytes rows;
  int64_t pixelOffset = -1;        // -1: right after the palette
  int64_t statedPixelOffset = -1;  // written in the header instead, when set

  Bytes bytes() const {
    Bytes out{'B', 'M'};
    const uint32_t headersEnd = 14 + headerSize;
    const uint32_t offset =
        pixelOffset >= 0 ? static_cast<uint32_t>(pixelOffset) : headersEnd + static_cast<uint32_t>(palette.size());
    putLittleEndian(out, offset + static_cast<uint32_t>(rows.size()), 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, statedPixelOffset >= 0 ? static_cast<uint32_t>(statedPixelOffset) : offset, 4);
    putLittleEndian(out, headerSize, 4);
    if (headerSize == 12) {
      putLittleEndian(out, static_cast<uint32_t>(width), 2);
      putLittleEndian(out, static_cast<uint32_t>(height), 2);
      putLittleEndian(out, 1, 2);
      putLittleEndian(out, bitsPerPixel, 2);
    } else {
      putLittleEndian(out, static_cast<uint32_t>(width), 4);
      putLittleEndian(out, static_cast<uint32_t>(height), 4);
      putLittleEndian(out, 1, 2);
      putLittleEndian(out, bitsPerPixel, 2);
      putLittleEndian(out, compression, 4);
      while (out.size() < headersEnd) out.push_back(0);
    }
    out.insert(out.end(), palette.begin(), palette.end());
    while (out.size() < offset) out.push_back(0xEE);  // a gap before the pixels
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
  }
};

inline std::filesystem::path sharedCorpora() {
  const char* shared = std::getenv("VXL_SHARED_DIR");
  return std::filesystem::path(shared ? shared : VXL_SHARED_DEFAULT) / "corpora";
}

inline Bytes readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file in a fresh temporary folder, removed with the fixture.
class TemporaryFiles {
 public:
  TemporaryFiles() {
    // Tests of several processes run side by side: the folder must be theirs alone.
    std::random_device entropy;
    do {
      folder_ = std::filesystem::temp_directory_path() /
                ("vxl-gfx2d-" + std::to_string(entropy()) + "-" + std::to_string(entropy()));
    } while (!std::filesystem::create_directory(folder_));
  }
  ~TemporaryFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string write(const std::string& name, const Bytes& bytes) {
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

 private:
  std::filesystem::path folder_;
};

// A PNG of the given libpng colour type and bit depth; `samples` holds the
// rows packed as libpng expects them.
Bytes makePng(int width, int height, int colourType, int bitDepth, const Bytes& samples);

}  // namespace vxl::test
