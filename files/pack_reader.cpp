/*
 * Finds a pack's directory from its trailer, walks the directory one entry at a time and
 * decompresses an entry's LZO1X data into a memory block. open must succeed first, because it
 * leaves the stream at the directory and sets fromEnd_, which nextEntry and unpack both rely on.
 * unpack seeks to the entry's data, so the directory cursor is lost after it and entries are
 * gathered before any of them is unpacked.
 */
#include "files/pack_reader.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace vxl {

namespace {

// LZO1X stores each run of 255 output bytes in at least one input byte, so no
// valid stream unpacks to more than this; a larger stated size is damage.
constexpr int64_t kMaxExpansion = 256;

bool lzoReady() {
  // Initialised once, on first use, as a function-local static.
  static const bool ready = lzo_init() == LZO_E_OK;
  return ready;
}

int32_t littleEndian32(const uint8_t* bytes) {
  // The top byte is widened to uint32_t so shifting it by 24 stays unsigned; bytes FF FF FF FF
  // give -1.
  return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24);
}

}  // namespace

std::string_view bareFileName(std::string_view name) {
  size_t cut = name.find_last_of("/\\");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

PackReader::Status PackReader::open(std::string_view packName) {
  if (!stream_.open(packName) || stream_.size() < kPackTrailerSize) return Status::notAPack;
  uint8_t trailer[kPackTrailerSize];
  if (!stream_.seek(stream_.size() - kPackTrailerSize) || !stream_.read(trailer, kPackTrailerSize) ||
      std::memcmp(trailer, kPackTrailerMark, 3) != 0)
    return Status::notAPack;
  // Bytes 3 to 6 of the trailer; with a 1000-byte pack and a stored -200, the directory starts at
  // 800.
  int64_t directory = littleEndian32(trailer + 3);
  fromEnd_ = directory < 0;
  if (fromEnd_) directory += stream_.size();
  // The directory must start before the trailer, and the stream is left there for nextEntry.
  if (directory < 0 || directory > stream_.size() - kPackTrailerSize || !stream_.seek(directory))
    return Status::damaged;
  return Status::ok;
}

bool PackReader::nextEntry(PackEntry& entry) {
  int64_t left = int64_t{stream_.size()} - stream_.position();
  uint8_t length = 0;
  // Each record is a length byte, that many name bytes, then the data position and the packed
  // length; a zero length ends the directory, and the whole record must fit in what remains of the
  // stream.
  if (left < 1 || !stream_.read(&length, 1) || length == 0 || left < 1 + length + 8) return false;
  uint8_t fields[255 + 8];
  if (!stream_.read(fields, length + 8)) return false;
  entry.name.assign(reinterpret_cast<char*>(fields), length);
  entry.dataPosition = littleEndian32(fields + length);
  entry.packedLength = littleEndian32(fields + length + 4);
  return true;
}

PackReader::Unpacked PackReader::unpack(const PackEntry& entry, MemoryBlock& bytes) {
  bytes.clear();
  // Entry positions count from the end exactly when the directory position did.
  int64_t start = entry.dataPosition + (fromEnd_ ? int64_t{stream_.size()} : 0);
  if (start < 0 || entry.packedLength < 4 || start + entry.packedLength > stream_.size())
    return Unpacked::damaged;
  std::vector<uint8_t> packed(static_cast<size_t>(entry.packedLength));
  if (!stream_.seek(start) || !stream_.read(packed.data(), entry.packedLength)) return Unpacked::damaged;

  uint32_t stated = static_cast<uint32_t>(littleEndian32(packed.data()));
  int64_t streamLength = entry.packedLength - 4;
  // With 10 stream bytes, at most 11 * 256 = 2816 bytes may be stated.
  if (stated > (streamLength + 1) * kMaxExpansion || stated > INT32_MAX) return Unpacked::damaged;
  if (!lzoReady()) return Unpacked::undecodable;

  // The buffer grows only while the data keeps producing output, so a
  // bogus stated size costs no more memory than the stream really unpacks to.
  size_t capacity = std::min<size_t>(stated, static_cast<size_t>(streamLength) * 4 + 65536);
  for (;;) {
    bytes.resize(capacity);
    uint8_t none = 0;
    lzo_uint produced = capacity;
    int result = lzo1x_decompress_safe(packed.data() + 4, static_cast<lzo_uint>(streamLength),
                                       capacity ? bytes.data() : &none, &produced, nullptr);
    if (result == LZO_E_OUTPUT_OVERRUN && capacity < stated) {
      // Doubling stops at the stated size; an overrun at full capacity falls through to the
      // failure below.
      capacity = std::min<size_t>(stated, capacity * 2);
      continue;
    }
    if (result != LZO_E_OK || produced != stated) {
      bytes.clear();
      bytes.shrink_to_fit();
      return Unpacked::undecodable;
    }
    break;
  }
  return Unpacked::ok;
}

}  // namespace vxl
