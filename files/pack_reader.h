#pragma once
// Reading a pack: a file of LZO1X-compressed entries with a directory and a
// 7-byte trailer ("zuR", then the signed 32-bit directory position), usually
// appended to the executable. A negative directory position counts from the
// end of the file, and then every entry's data position does too.
//
// Everything read from a pack is checked against the pack's size before use:
// a damaged pack ends a lookup cleanly, it never reads outside the file or
// allocates more than its own entries could unpack to.

#include <cstdint>
#include <string>
#include <string_view>

#include "files/byte_stream.h"
#include "files/memory_files.h"

namespace vxl {

inline constexpr char kPackTrailerMark[3] = {'z', 'u', 'R'};
inline constexpr int32_t kPackTrailerSize = 7;

struct PackEntry {
  std::string name;          // a bare file name, 1 to 255 bytes
  int32_t dataPosition = 0;  // as stored: from the start, or from the end
  int32_t packedLength = 0;  // 4-byte unpacked size plus the LZO1X stream
};

class PackReader {
 public:
  enum class Status { ok, notAPack, damaged };

  // Opens the pack (a disk path or a memory-file name) and finds its
  // directory. notAPack: missing, unreadable or no trailer mark.
  Status open(std::string_view packName);

  // The next directory entry; false at the end of the directory or where
  // the directory is damaged.
  bool nextEntry(PackEntry& entry);

  enum class Unpacked { ok, damaged, undecodable };
  // Reads and decompresses an entry. undecodable: the LZO1X data did not
  // decompress to the stated size (`bytes` is then empty); damaged: its
  // positions or lengths do not fit the pack.
  Unpacked unpack(const PackEntry& entry, MemoryBlock& bytes);

 private:
  ByteStream stream_;
  bool fromEnd_ = false;
};

// The part of a name after its last "/" or "\".
std::string_view bareFileName(std::string_view name);

}  // namespace vxl
