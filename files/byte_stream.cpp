/*
 * Reads bytes either from a disk file or from a shared in-memory block that a memory-file name
 * resolves to, keeping position_ and size_ for both. An open file takes precedence, and position_
 * follows its pointer. Otherwise reads copy from block_, bounded by size_. readLine and
 * readNumberToken look ahead with peek, then consume only what they used through skip. open and
 * attach call close first, which drops both sources and zeroes the position.
 */
#include "files/byte_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <vxl/text_value.h>

namespace vxl {

namespace {

constexpr int32_t kLineLimit = 1024;

// Clamps into the range 0..INT32_MAX, so a negative value becomes 0 and a size above that limit
// becomes the limit.
int32_t clampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

bool isTokenSeparator(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool ByteStream::open(std::string_view name) {
  close();
  if (isMemoryFileName(name)) {
    int32_t size = 0;
    SharedBlock block = findMemoryFile(name, size);
    if (!block) return false;
    block_ = std::move(block);
    size_ = size;
    return true;
  }
  if (!file_.openForReading(name)) return false;
  size_ = clampToInt32(file_.size());
  return true;
}

void ByteStream::attach(platform::DiskFile file, int32_t size) {
  close();
  file_ = std::move(file);
  size_ = size;
}

void ByteStream::close() {
  file_.close();
  block_.reset();
  size_ = 0;
  position_ = 0;
}

// Memory reads past the end still succeed and zero-fill what is missing: 10 bytes asked at
// position 95 of 100 copy 5 and zero 5. File reads fail on a short read, but position_ has already
// moved by n.
bool ByteStream::read(void* destination, int32_t n) {
  if (n < 0) return false;
  if (file_.isOpen()) {
    position_ = clampToInt32(int64_t{position_} + n);
    return file_.read(destination, n) == n;
  }
  if (!block_ || position_ < 0 || position_ > size_) return false;
  int32_t taken = std::min(n, size_ - position_);
  if (taken > 0) std::memcpy(destination, block_->data() + position_, static_cast<size_t>(taken));
  std::memset(static_cast<uint8_t*>(destination) + taken, 0, static_cast<size_t>(n - taken));
  position_ += taken;
  return true;
}

// Unlike read, returns only what was there: 0 at the end of a block, and -1 for a negative count,
// a failed file read or no source.
int32_t ByteStream::readUpTo(void* destination, int32_t n) {
  if (n < 0) return -1;
  if (file_.isOpen()) {
    int64_t got = file_.read(destination, n);
    if (got < 0) return -1;
    position_ = clampToInt32(int64_t{position_} + got);
    return static_cast<int32_t>(got);
  }
  if (!block_ || position_ < 0 || position_ > size_) return -1;
  int32_t taken = std::min(n, size_ - position_);
  if (taken > 0) std::memcpy(destination, block_->data() + position_, static_cast<size_t>(taken));
  position_ += taken;
  return taken;
}

bool ByteStream::readInt32(int32_t& value) {
  uint8_t bytes[4];
  if (!read(bytes, 4)) return false;
  // The result is little-endian. The top byte is widened to unsigned before its shift, so a value
  // of 0x80 or more is not shifted into int's sign bit.
  value = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24);
  return true;
}

bool ByteStream::seek(int64_t distance, Origin origin) {
  if (!isOpen()) return false;
  // Origin::end counts from size_. A target outside 0..INT32_MAX is refused without moving.
  int64_t base = origin == Origin::start ? 0 : origin == Origin::current ? position_ : size_;
  int64_t target = base + distance;
  if (target < 0 || target > std::numeric_limits<int32_t>::max()) return false;
  if (file_.isOpen() && file_.seek(target, platform::DiskFile::Origin::start) < 0) return false;
  position_ = static_cast<int32_t>(target);
  return true;
}

int32_t ByteStream::peek(uint8_t* destination, int32_t n) {
  if (file_.isOpen()) {
    // Reads, then puts the file pointer back; the position follows the
    // pointer, which a short read may have left behind the position.
    int64_t at = file_.seek(0, platform::DiskFile::Origin::current);
    if (at < 0) return -1;
    position_ = clampToInt32(at);
    int64_t got = file_.read(destination, n);
    file_.seek(at, platform::DiskFile::Origin::start);
    return got < 0 ? -1 : static_cast<int32_t>(got);
  }
  if (!block_) return -1;
  // At or past the end of a block, peek gives 0 bytes rather than an error.
  if (position_ < 0 || position_ >= size_) return 0;
  int32_t taken = std::min(n, size_ - position_);
  std::memcpy(destination, block_->data() + position_, static_cast<size_t>(taken));
  return taken;
}

void ByteStream::skip(int32_t n) {
  if (file_.isOpen()) file_.seek(n, platform::DiskFile::Origin::current);
  position_ = clampToInt32(int64_t{position_} + n);
}

bool ByteStream::readLine(std::string& line) {
  // Room for a full line followed by CR LF, so that a line of exactly the
  // limit is not cut before its line end.
  uint8_t buffer[kLineLimit + 2];
  int32_t got = peek(buffer, sizeof buffer);
  if (got <= 0) return false;
  auto* feed = static_cast<uint8_t*>(std::memchr(buffer, '\n', static_cast<size_t>(got)));
  if (feed) {
    int32_t length = static_cast<int32_t>(feed - buffer);
    int32_t consumed = length + 1;
    // A CR before the LF is dropped from the text but still consumed: "ab" CR LF gives "ab" and
    // skips 4 bytes.
    if (length > 0 && buffer[length - 1] == '\r') --length;
    if (length <= kLineLimit) {
      line.assign(reinterpret_cast<char*>(buffer), static_cast<size_t>(length));
      skip(consumed);
      return true;
    }
  }
  // When there is no line feed within reach, or the line is longer than kLineLimit, the first 1024
  // bytes (or all that remain) are returned as one line. The rest follows on the next call.
  int32_t length = std::min(got, kLineLimit);
  line.assign(reinterpret_cast<char*>(buffer), static_cast<size_t>(length));
  skip(length);
  return true;
}

float ByteStream::readNumberToken() {
  uint8_t chunk[64];
  std::string token;
  bool inComment = false;
  for (;;) {
    int32_t got = peek(chunk, sizeof chunk);
    if (got <= 0) break;
    int32_t used = 0;
    bool done = false;
    for (; used < got; ++used) {
      int c = chunk[used];
      if (inComment) {
        if (c == '\n') inComment = false;
      } else if (token.empty() && c == '#') {
        inComment = true;
      } else if (isTokenSeparator(c) || c == '#') {
        if (!token.empty()) {
          done = true;
          break;
        }
      } else if (token.size() < 256) {
        token += static_cast<char>(c);
      }
    }
    // Only scanned bytes are consumed; the separator that ended a token is left for the next read.
    skip(used);
    if (done) break;
  }
  // Never the C library's atof: it would follow a locale with a decimal comma.
  return static_cast<float>(textToNumber(token.c_str()));
}

}  // namespace vxl
