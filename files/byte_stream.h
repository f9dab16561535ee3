#pragma once
// ByteStream: the reading record every loader uses, over a disk file or a
// memory file ("mem://" name, see files/memory_files.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "files/memory_files.h"
#include "platform/file_system.h"

namespace vxl {

class ByteStream {
 public:
  enum class Origin { start, current, end };

  ByteStream() = default;
  ~ByteStream() = default;
  ByteStream(ByteStream&&) noexcept = default;
  ByteStream& operator=(ByteStream&&) noexcept = default;
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  // Closes what the stream held, then opens a memory file or an existing
  // disk file for reading. True when something is open.
  bool open(std::string_view name);
  void close();
  bool isOpen() const { return file_.isOpen() || block_ != nullptr; }
  bool isMemoryFile() const { return block_ != nullptr; }

  int32_t size() const { return size_; }
  int32_t position() const { return position_; }

  // Reads n bytes. Disk file: true only when all n arrived (the position
  // advances by n either way). Memory file: copies what is left when fewer
  // remain, zero-fills the rest of the destination and ends at the end;
  // false only when the position is already beyond the end.
  bool read(void* destination, int32_t n);
  // Like read, but returns the number of bytes that arrived, -1 on failure.
  // Nothing is zero-filled.
  int32_t readUpTo(void* destination, int32_t n);
  bool readInt32(int32_t& value);  // little-endian

  // The next line: the bytes up to a line feed (a carriage return right
  // before it dropped), the end of the data, or 1024 bytes when no line feed
  // comes sooner; the next read starts after the line feed or after the cut.
  // False at the very end of the data.
  bool readLine(std::string& line);

  // Moves the position (and a disk file's pointer). False when the new
  // position would be negative or beyond 2^31 - 1.
  bool seek(int64_t distance, Origin origin = Origin::start);

  // The next whitespace-separated token ("#" comments run to the end of the
  // line) read as a decimal number whatever the process locale, rounded to
  // single precision; 0 at the end.
  float readNumberToken();

  // Takes over a disk file opened elsewhere (the file channels open files
  // for writing) with the given size and position 0.
  void attach(platform::DiskFile file, int32_t size);
  platform::DiskFile& diskFile() { return file_; }
  // Sets the position alone; the file channels move a disk file's pointer
  // themselves, relative to where it is.
  void setPosition(int32_t position) { position_ = position; }

  // The bytes of a memory file (size() of them), null for a disk file.
  const uint8_t* memory() const { return block_ ? block_->data() : nullptr; }

 private:
  // Copies up to n bytes at the position without moving it; returns the
  // count (0 at or past the end, -1 when nothing is open).
  int32_t peek(uint8_t* destination, int32_t n);
  void skip(int32_t n);

  platform::DiskFile file_;
  SharedBlock block_;
  int32_t size_ = 0;
  int32_t position_ = 0;
};

}  // namespace vxl
