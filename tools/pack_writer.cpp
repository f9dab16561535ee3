/*
 * Builds a pack in memory. Each entry is stored as its unpacked length, a little-endian 32-bit
 * integer, followed by its LZO1X stream. After all entries comes a directory giving the name,
 * position and packed length of each entry, then a zero byte, the three trailer mark bytes and the
 * directory's position. buildPack checks every name and size before it compresses anything. It
 * lays out all the data before the directory, because the positions the directory holds depend on
 * the pack's total size.
 */
#include "tools/pack_writer.h"

#include <lzo/lzo1x.h>

#include <limits>
#include <stdexcept>

#include "files/ascii_case.h"
#include "files/pack_reader.h"

namespace vxl {

namespace {

// Writes the low byte first. A value outside the int32 range throws, and this is how an oversized
// pack is refused. Negative positions are written in two's complement, so -100 becomes 9C FF FF
// FF.
void putInt32(std::vector<uint8_t>& out, int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    throw std::invalid_argument("the pack would be larger than 2 GB");
  uint32_t bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

}  // namespace

std::vector<uint8_t> compressLzo1x(const std::vector<uint8_t>& bytes, PackCompression compression) {
  // lzo_init runs only on the first call; later calls reuse its result.
  static const bool ready = lzo_init() == LZO_E_OK;
  if (!ready) throw std::runtime_error("the LZO library failed to initialise");
  // The buffer is larger than the input so that incompressible data still fits. For example, 1000
  // bytes get 1000 + 62 + 64 + 3 = 1129.
  std::vector<uint8_t> packed(bytes.size() + bytes.size() / 16 + 64 + 3);
  std::vector<uint8_t> work(compression == PackCompression::best ? LZO1X_999_MEM_COMPRESS
                                                                 : LZO1X_1_MEM_COMPRESS);
  lzo_uint length = packed.size();
  static const uint8_t none = 0;
  // An empty input still hands the compressor a valid pointer.
  const uint8_t* source = bytes.empty() ? &none : bytes.data();
  int result = compression == PackCompression::best
                   ? lzo1x_999_compress(source, bytes.size(), packed.data(), &length, work.data())
                   : lzo1x_1_compress(source, bytes.size(), packed.data(), &length, work.data());
  if (result != LZO_E_OK) throw std::runtime_error("LZO1X compression failed");
  packed.resize(length);
  return packed;
}

std::vector<uint8_t> buildPack(const std::vector<PackInput>& inputs, PackCompression compression,
                               bool positionsFromEnd) {
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string& name = inputs[i].name;
    // Names with a slash or backslash are refused, so an entry cannot name a path.
    if (name.empty() || name.size() > 255 || name.find_first_of("/\\") != std::string::npos)
      throw std::invalid_argument("'" + name + "' is not a bare file name of 1 to 255 bytes");
    for (size_t j = 0; j < i; ++j)
      if (equalIgnoringAsciiCase(inputs[j].name, name))
        throw std::invalid_argument("'" + name + "' is in the pack twice (names ignore case)");
    if (inputs[i].bytes.size() > std::numeric_limits<int32_t>::max())
      throw std::invalid_argument("'" + name + "' is larger than 2 GB");
  }

  std::vector<uint8_t> pack;
  std::vector<int64_t> dataOffsets, packedLengths;
  for (const PackInput& input : inputs) {
    dataOffsets.push_back(static_cast<int64_t>(pack.size()));
    putInt32(pack, static_cast<int64_t>(input.bytes.size()));
    std::vector<uint8_t> stream = compressLzo1x(input.bytes, compression);
    pack.insert(pack.end(), stream.begin(), stream.end());
    // The packed length includes the 4-byte size prefix, so a 50-byte stream gives 54.
    packedLengths.push_back(static_cast<int64_t>(pack.size()) - dataOffsets.back());
  }

  int64_t directory = static_cast<int64_t>(pack.size());
  // Each entry takes a length byte, its name and two 32-bit fields. For example, "a.bmp" and "b"
  // take 14 + 10 = 24 bytes, followed by the zero byte and the trailer.
  size_t directorySize = 1 + kPackTrailerSize;
  for (const PackInput& input : inputs) directorySize += 1 + input.name.size() + 8;
  int64_t total = directory + static_cast<int64_t>(directorySize);
  // With positionsFromEnd, positions are stored as distances back from the pack's end. In a
  // 1000-byte pack, data at 0 is stored as -1000 and a directory at 900 as -100.
  int64_t base = positionsFromEnd ? -total : 0;

  for (size_t i = 0; i < inputs.size(); ++i) {
    pack.push_back(static_cast<uint8_t>(inputs[i].name.size()));
    pack.insert(pack.end(), inputs[i].name.begin(), inputs[i].name.end());
    putInt32(pack, base + dataOffsets[i]);
    putInt32(pack, packedLengths[i]);
  }
  pack.push_back(0);
  pack.insert(pack.end(), kPackTrailerMark, kPackTrailerMark + 3);
  putInt32(pack, base + directory);
  return pack;
}

}  // namespace vxl
