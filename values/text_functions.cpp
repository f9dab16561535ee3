/*
 * Text commands built on TextValue and NUL-terminated byte strings: substrings, searching,
 * replacing, ASCII case mapping and single-character conversion. Numeric arguments arrive as
 * doubles and pass through integerArgument, so they are truncated and saturated before any bounds
 * check. Searches stop at the first NUL, like the C string functions they call. findText reports
 * zero-based byte offsets or -1.
 */
#include <cstring>

#include <vxl/values.h>

#include "values/number_conversion.h"

namespace vxl {

// Start is zero-based and a negative count means the rest of the text. For a 5-byte text, start 3
// with count 10 cuts count to 2 and gives bytes 3 and 4, while start 5 or start -1 gives an empty
// value.
TextValue midText(const TextValue& source, double startArgument, double countArgument) {
  int64_t start = integerArgument(startArgument);
  int64_t count = integerArgument(countArgument);
  int64_t length = source.length;
  TextValue result;
  if (count < 0) count = length;
  // The cut comes before the start checks, so a start past the end leaves count zero or negative
  // and falls to the empty return.
  if (start + count > length) count = length - start;
  if (count <= 0 || start >= length || start < 0) return result;
  // A substring's block is sized for one text byte more than it takes.
  result.reserve(static_cast<uint32_t>(count + 1), false);
  result.appendBytes(source.buffer + start, static_cast<uint32_t>(count));
  return result;
}

namespace {

// The loop confirms that every byte before start lies inside the string before strstr reads from
// text + start, so a start past the terminator gives -1. A start exactly at the terminator is
// allowed and matches only an empty pattern.
int32_t findFrom(const char* text, const char* pattern, double startArgument) {
  int32_t start = integerArgument(startArgument);
  if (start < 0) return -1;
  for (int32_t i = 0; i < start; ++i)
    if (text[i] == 0) return -1;
  const char* found = std::strstr(text + start, pattern);
  // The offset counts from the beginning of text, not from start.
  return found ? static_cast<int32_t>(found - text) : -1;
}

// Only bytes within [first, last] move, so bytes above 127 and all other characters stay as they
// are. The walk covers length bytes, including any that follow an embedded NUL.
void mapLetters(TextValue& text, char first, char last, int shift) {
  for (uint32_t i = 0; i < text.length; ++i)
    if (text.buffer[i] >= first && text.buffer[i] <= last) text.buffer[i] = static_cast<char>(text.buffer[i] + shift);
}

}  // namespace

int32_t findText(const char* text, const char* pattern, double start) {
  return findFrom(text_detail::bytesOf(text), text_detail::bytesOf(pattern), start);
}
int32_t findText(const TextValue& text, const char* pattern, double start) {
  return findFrom(text.buffer, text_detail::bytesOf(pattern), start);
}
int32_t findText(const char* text, const TextValue& pattern, double start) {
  return findFrom(text_detail::bytesOf(text), pattern.buffer, start);
}
int32_t findText(const TextValue& text, const TextValue& pattern, double start) {
  return findFrom(text.buffer, pattern.buffer, start);
}

// Replaces occurrences from left to right. An equal-length replacement is patched in place, and
// scanning resumes after it. Otherwise the text is rebuilt into a block sized for the new length,
// and scanning resumes at the position worked out below.
TextValue replaceText(const TextValue& source, const TextValue& search, const TextValue& replacement) {
  TextValue result(source);
  // The search text ends at its first NUL, as matching does.
  int64_t s = static_cast<int64_t>(std::strlen(search.buffer));
  int64_t r = replacement.length;
  // An empty search text, or one starting with NUL, returns an unchanged copy; without this check
  // strstr would match at every position.
  if (s == 0) return result;
  int64_t from = 0;
  while (from <= result.length) {
    const char* found = std::strstr(result.buffer + from, search.buffer);
    if (!found) break;
    int64_t p = found - result.buffer;
    if (s == r) {
      std::memcpy(result.buffer + p, replacement.buffer, r);
      from = p + s;
      continue;
    }
    TextValue rebuilt;
    rebuilt.reserve(static_cast<uint32_t>(result.length - s + r), false);
    rebuilt.appendBytes(result.buffer, static_cast<uint32_t>(p));
    rebuilt.append(replacement);
    rebuilt.appendBytes(result.buffer + p + s, static_cast<uint32_t>(result.length - p - s));
    result = static_cast<TextValue&&>(rebuilt);
    // One byte past the last place where a match could still begin inside
    // the replacement and run on past its end. A shorter replacement can
    // start that place before the beginning of the text.
    from = p + r - s + 1;
    // For search "abc" replaced by "x" at p = 0, the formula gives 0 + 1 - 3 + 1 = -1, which is
    // raised to 0.
    if (from < 0) from = 0;
  }
  return result;
}

void upperInPlace(TextValue& text) { mapLetters(text, 'a', 'z', 'A' - 'a'); }
void lowerInPlace(TextValue& text) { mapLetters(text, 'A', 'Z', 'a' - 'A'); }

TextValue upperCopy(const TextValue& text) {
  TextValue copy(text);
  upperInPlace(copy);
  return copy;
}

TextValue lowerCopy(const TextValue& text) {
  TextValue copy(text);
  lowerInPlace(copy);
  return copy;
}

TextValue charText(double code) {
  // Only the low eight bits are kept, so 65 and 321 both give "A" (321 & 0xFF = 65). A code of 0
  // gives a one-byte value whose byte is NUL.
  char byte = static_cast<char>(integerArgument(code) & 0xFF);
  TextValue text;
  text.appendBytes(&byte, 1);
  return text;
}

// Reads the byte as unsigned, so bytes above 127 give 128 to 255.
int32_t charCode(const TextValue& text) { return static_cast<unsigned char>(text.buffer[0]); }

const char* findAnyOf(const char* text, const char* set) {
  return std::strpbrk(text_detail::bytesOf(text), text_detail::bytesOf(set));
}

// Returns the first byte that is not in set, or nullptr when every byte up to the terminator is in
// set, which includes empty text.
const char* findFirstNotOf(const char* text, const char* set) {
  text = text_detail::bytesOf(text);
  const char* first = text + std::strspn(text, text_detail::bytesOf(set));
  return *first ? first : nullptr;
}

}  // namespace vxl
