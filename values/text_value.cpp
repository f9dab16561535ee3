/*
 * Implements TextValue, a growable byte string that keeps a NUL after its length bytes so its
 * buffer can go straight to C string functions. An empty value points at the shared emptyText byte
 * with capacity 0 instead of owning a block. releaseBlock frees only owned blocks, and moves hand
 * a block over and leave the source on emptyText. Blocks come from malloc, either through reserve
 * in 16-byte steps or sized exactly by assignExact, and every length is checked against
 * maxTextLength so the 32-bit counters cannot wrap.
 */
#include <vxl/text_value.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace vxl {

// This is the shared terminator for empty values. releaseBlock skips it, and capacity 0 keeps
// reserve, setLength and recountLength from writing into it.
const char emptyText[1] = {0};

namespace {

// Largest text the 32-bit counters can describe with room for the NUL and
// the 16-byte rounding of a block.
constexpr uint32_t maxTextLength = 0xFFFFFFFFu - 32;

// A null pointer counts as empty text. A longer input throws bad_alloc rather than being cut to a
// short 32-bit length.
uint32_t byteLength(const char* text) {
  if (!text) return 0;
  size_t n = std::strlen(text);
  if (n > maxTextLength) throw std::bad_alloc();
  return static_cast<uint32_t>(n);
}

}  // namespace

TextValue::TextValue(const char* text) : TextValue() { appendBytes(text, byteLength(text)); }

TextValue::TextValue(const TextValue& other) : TextValue() { appendBytes(other.buffer, other.length); }

// The block is taken over and other is left as an empty value on emptyText, so its destructor
// frees nothing.
TextValue::TextValue(TextValue&& other) noexcept
    : buffer(other.buffer), capacity(other.capacity), length(other.length) {
  other.buffer = const_cast<char*>(emptyText);
  other.capacity = 0;
  other.length = 0;
}

TextValue::TextValue(int32_t value) : TextValue(integerText(value)) {}
TextValue::TextValue(float value) : TextValue(numberText(value)) {}
TextValue::TextValue(double value) : TextValue(numberText(value)) {}

TextValue::~TextValue() {
  releaseBlock();
  buffer = nullptr;
  capacity = 0;
  length = 0;
}

void TextValue::releaseBlock() noexcept {
  if (buffer && buffer != emptyText) std::free(buffer);
}

TextValue& TextValue::operator=(const char* text) {
  // Built aside first: the source may live inside this value's own block.
  TextValue fresh(text);
  *this = static_cast<TextValue&&>(fresh);
  return *this;
}

TextValue& TextValue::operator=(const TextValue& other) {
  if (this != &other) {
    TextValue fresh(other);
    *this = static_cast<TextValue&&>(fresh);
  }
  return *this;
}

TextValue& TextValue::operator=(TextValue&& other) noexcept {
  if (this != &other) {
    releaseBlock();
    buffer = other.buffer;
    capacity = other.capacity;
    length = other.length;
    other.buffer = const_cast<char*>(emptyText);
    other.capacity = 0;
    other.length = 0;
  }
  return *this;
}

// Allocates exactly n + 1 bytes instead of using reserve's rounding. The copy is made before the
// old block is released, so text may point into it. Empty input returns the value to emptyText.
void TextValue::assignExact(const char* text) {
  uint32_t n = byteLength(text);
  char* block = nullptr;
  if (n > 0) {
    block = static_cast<char*>(std::malloc(n + 1));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, text, n);
    block[n] = 0;
  }
  releaseBlock();
  buffer = block ? block : const_cast<char*>(emptyText);
  capacity = block ? n + 1 : 0;
  length = n;
}

void TextValue::clear() {
  releaseBlock();
  buffer = const_cast<char*>(emptyText);
  capacity = 0;
  length = 0;
}

// n counts text bytes. The block holds n + 1 bytes for the NUL, rounded down to a multiple of 16
// and then given one more step: n = 11 gives (12 & ~15) + 16 = 16, and n = 15 gives 16 + 16 = 32.
// Without keep, the new block starts as empty text.
void TextValue::reserve(uint32_t n, bool keep) {
  // Returns early when the block already fits n bytes plus the NUL; n = 0 never allocates.
  if (n == 0 || capacity >= n + 1) return;
  if (n > maxTextLength) throw std::bad_alloc();
  uint32_t newCapacity = ((n + 1) & ~15u) + 16;
  char* block = static_cast<char*>(std::malloc(newCapacity));
  if (!block) throw std::bad_alloc();
  if (keep && length != 0) {
    std::memcpy(block, buffer, length);
    block[length] = 0;
  } else {
    block[0] = 0;
  }
  releaseBlock();
  buffer = block;
  capacity = newCapacity;
}

// Called after bytes are written straight into buffer: length becomes the offset of the first NUL
// in the block. If there is no NUL, the last byte is forced to NUL so the value stays terminated.
void TextValue::recountLength() {
  if (capacity == 0) {
    length = 0;
    return;
  }
  const void* nul = std::memchr(buffer, 0, capacity);
  if (nul) {
    length = static_cast<uint32_t>(static_cast<const char*>(nul) - buffer);
  } else {
    buffer[capacity - 1] = 0;
    length = capacity - 1;
  }
}

// Writes a NUL at n to set the length within the current block. Negative n, or n at or beyond
// capacity, leaves the value as it is.
void TextValue::setLength(int32_t n) {
  if (n < 0 || static_cast<uint32_t>(n) >= capacity) return;
  buffer[n] = 0;
  length = static_cast<uint32_t>(n);
}

void TextValue::trimTrailingControls() {
  // Only control bytes go: a line ending in a letter above 127 (an accented
  // letter of the ANSI code page) keeps it.
  while (length > 0 && static_cast<unsigned char>(buffer[length - 1]) <= 31) {
    buffer[--length] = 0;
  }
}

TextValue& TextValue::appendBytes(const char* bytes, uint32_t count) {
  if (count == 0) return *this;
  // Written as a subtraction so that length + count cannot wrap past 32 bits.
  if (count > maxTextLength - length) throw std::bad_alloc();
  // The bytes may lie inside this value's own block, which reserve frees.
  if (bytes >= buffer && bytes < buffer + capacity && capacity < length + count + 1) {
    TextValue copy;
    copy.appendBytes(bytes, count);
    // The copy owns a separate block, so the recursive call no longer overlaps and takes the
    // reserve path.
    return appendBytes(copy.buffer, count);
  }
  reserve(length + count, true);
  // memmove rather than memcpy, because the bytes may lie inside this block when no reallocation
  // was needed.
  std::memmove(buffer + length, bytes, count);
  length += count;
  buffer[length] = 0;
  return *this;
}

TextValue& TextValue::append(const char* text) { return appendBytes(text, byteLength(text)); }
TextValue& TextValue::append(const TextValue& text) { return appendBytes(text.buffer, text.length); }
TextValue& TextValue::append(int32_t value) { return append(integerText(value)); }
TextValue& TextValue::append(float value) { return append(numberText(value)); }
TextValue& TextValue::append(double value) { return append(numberText(value)); }

namespace {

// Builds left + right in one block sized for the whole result.
TextValue joined(const char* left, uint32_t leftLength, const char* right, uint32_t rightLength) {
  TextValue result;
  // Checked before reserve so the sum cannot wrap. The single reserve means both appends fit
  // without growing again.
  if (rightLength > maxTextLength - leftLength) throw std::bad_alloc();
  result.reserve(leftLength + rightLength, false);
  result.appendBytes(left, leftLength);
  result.appendBytes(right, rightLength);
  return result;
}

}  // namespace

TextValue operator+(const TextValue& left, const char* right) {
  return joined(left.buffer, left.length, right, byteLength(right));
}
TextValue operator+(const TextValue& left, const TextValue& right) {
  return joined(left.buffer, left.length, right.buffer, right.length);
}
// Numbers join through their text forms: 3 becomes "3" and 2.5 becomes "2.5".
TextValue operator+(const TextValue& left, int32_t right) { return left + integerText(right); }
// A float widens to double first, so 0.1f is written with ten significant digits as
// "0.1000000015".
TextValue operator+(const TextValue& left, float right) { return left + numberText(right); }
TextValue operator+(const TextValue& left, double right) { return left + numberText(right); }
TextValue operator+(const char* left, const TextValue& right) {
  return joined(left, byteLength(left), right.buffer, right.length);
}
TextValue operator+(int32_t left, const TextValue& right) { return integerText(left) + right; }
TextValue operator+(float left, const TextValue& right) { return numberText(left) + right; }
TextValue operator+(double left, const TextValue& right) { return numberText(left) + right; }

}  // namespace vxl
