#pragma once
// Building packs: entries compressed with LZO1X, then the directory, then the
// "zuR" trailer. A pack meant to be appended to another file (an executable)
// uses positions counted from the end, so it reads the same wherever it ends
// up.

#include <cstdint>
#include <string>
#include <vector>

namespace vxl {

enum class PackCompression { fast, best };  // LZO1X-1, LZO1X-999

struct PackInput {
  std::string name;  // bare file name, 1 to 255 bytes, unique ignoring case
  std::vector<uint8_t> bytes;
};

// The LZO1X stream of `bytes`, without the size prefix.
std::vector<uint8_t> compressLzo1x(const std::vector<uint8_t>& bytes, PackCompression compression);

// The whole pack. Throws std::invalid_argument for names that a pack cannot
// hold and std::runtime_error when compression fails.
std::vector<uint8_t> buildPack(const std::vector<PackInput>& inputs, PackCompression compression,
                               bool positionsFromEnd);

}  // namespace vxl
