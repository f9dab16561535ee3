/*
 * Checks TextValue, a byte buffer with a length count and a NUL after the text, together with the
 * text functions built on it. Every empty value points at the shared emptyText byte with capacity
 * 0. Any other value owns a block that grows in 16-byte steps and keeps room for the NUL;
 * expectWellFormed checks these invariants after most operations. The tests cover copying with
 * embedded NULs, sources that point into the value being changed, and length control. They also
 * cover concatenation with numbers and C strings, byte-wise comparison, and the substring, search,
 * replace, case, character-code and byte-set helpers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include <vxl/values.h>

namespace vxl {
namespace {

// Copies length bytes so embedded NULs are part of the compared string.
std::string bytes(const TextValue& text) { return std::string(text.buffer, text.length); }

// The invariants every live value keeps.
void expectWellFormed(const TextValue& text) {
  ASSERT_NE(text.buffer, nullptr);
  // Capacity 0 marks the shared static empty byte, which must never be written. An owned block
  // must keep its length below capacity so the NUL fits.
  if (text.capacity == 0) {
    EXPECT_EQ(text.buffer, emptyText);
    EXPECT_EQ(text.length, 0u);
  } else {
    EXPECT_NE(text.buffer, emptyText);
    EXPECT_LT(text.length, text.capacity);
  }
  EXPECT_EQ(text.buffer[text.length], 0);
}

TEST(TextValueMemory, EmptyValuesShareTheStaticByte) {
  // midText starting past the end of "abc" is expected to share emptyText too, rather than return
  // an owned empty block.
  const TextValue values[] = {TextValue(), TextValue(""), TextValue(static_cast<const char*>(nullptr)),
                              TextValue(TextValue()), midText(TextValue("abc"), 5, 1)};
  for (const TextValue& value : values) {
    EXPECT_EQ(value.buffer, emptyText);
    EXPECT_EQ(value.capacity, 0u);
  }
  TextValue text("abc");
  text.clear();
  EXPECT_EQ(text.buffer, emptyText);
  // Appending nothing keeps the shared empty byte instead of allocating.
  text.append("");
  EXPECT_EQ(text.buffer, emptyText);
}

TEST(TextValueMemory, GrowsInSixteenByteStepsWithoutDoubling) {
  TextValue text;
  const char* previousBlock = text.buffer;
  int reallocations = 0;
  for (uint32_t length = 1; length <= 70; ++length) {
    text.append("x");
    expectWellFormed(text);
    // A block of 16 holds 15 bytes; the 16th moves the text to 32.
    ASSERT_EQ(text.capacity, (length & ~15u) + 16) << "length " << length;
    if (text.buffer != previousBlock) ++reallocations;
    previousBlock = text.buffer;
  }
  // Blocks of 16, 32, 48, 64 and 80 bytes.
  EXPECT_EQ(reallocations, 5);
  EXPECT_EQ(bytes(text), std::string(70, 'x'));

  // Growing for L bytes gives ((L + 1) with the low four bits cleared) + 16.
  TextValue reserved;
  // Example: reserve(14) gives ((14 + 1) & ~15) + 16 = 16, and reserve(47) gives (48 & ~15) + 16 =
  // 64.
  reserved.reserve(14, false);
  EXPECT_EQ(reserved.capacity, 16u);
  reserved.reserve(15, false);  // still room: same block
  EXPECT_EQ(reserved.capacity, 16u);
  // 16 bytes plus the NUL no longer fit in 16, so the block moves to 32.
  reserved.reserve(16, false);
  EXPECT_EQ(reserved.capacity, 32u);
  reserved.reserve(31, false);
  EXPECT_EQ(reserved.capacity, 32u);
  reserved.reserve(47, false);
  EXPECT_EQ(reserved.capacity, 64u);
}

TEST(TextValueMemory, ReserveKeepsTheTextOnlyWhenAsked) {
  TextValue kept("abc");
  kept.reserve(40, true);
  EXPECT_EQ(bytes(kept), "abc");
  expectWellFormed(kept);

  TextValue dropped("abc");
  // Without keeping the text, the new block starts with a NUL but length still says 3.
  // recountLength then counts up to the first NUL.
  dropped.reserve(40, false);
  EXPECT_EQ(dropped.buffer[0], 0);
  EXPECT_EQ(dropped.length, 3u);  // left for the caller to set
  dropped.recountLength();
  EXPECT_EQ(dropped.length, 0u);
}

TEST(TextValueMemory, ConstructionAndAssignmentCopyEveryByte) {
  TextValue withNul;
  // appendBytes copies a counted run, so the NUL in the middle stays part of the text.
  withNul.appendBytes("ab\0cd", 5);
  TextValue copy(withNul);
  EXPECT_EQ(bytes(copy), std::string("ab\0cd", 5));
  // A copy gets its own block, so later changes to one value do not show in the other.
  EXPECT_NE(copy.buffer, withNul.buffer);

  TextValue assigned("old text");
  assigned = withNul;
  EXPECT_EQ(bytes(assigned), std::string("ab\0cd", 5));

  TextValue moved(std::move(copy));
  EXPECT_EQ(bytes(moved), std::string("ab\0cd", 5));
  expectWellFormed(copy);  // left empty, still usable
  EXPECT_TRUE(copy.empty());

  TextValue exact;
  exact.assignExact("hello");
  // assignExact sizes the block to the text plus its NUL, 5 + 1 = 6, with no rounding to 16.
  EXPECT_EQ(exact.capacity, 6u);
  EXPECT_EQ(bytes(exact), "hello");
  exact.assignExact("");
  EXPECT_EQ(exact.buffer, emptyText);

  EXPECT_EQ(bytes(TextValue(int32_t{-42})), "-42");
  EXPECT_EQ(bytes(TextValue(2.5f)), "2.5");
  EXPECT_EQ(bytes(TextValue(0.1)), "0.1");
}

TEST(TextValueMemory, SourcesInsideTheValueItselfSurviveReallocation) {
  TextValue text("0123456789abcd");  // 14 bytes in a 16-byte block
  // The source lies inside the block being assigned, so its bytes must be read before they are
  // overwritten or the block is released.
  text = text.buffer + 10;
  EXPECT_EQ(bytes(text), "abcd");

  TextValue grown("0123456789abcd");
  grown.append(grown);  // needs a new block while reading the old one
  EXPECT_EQ(bytes(grown), "0123456789abcd0123456789abcd");
  // Offset 20 of the 28-byte text starts at "6789abcd". Appending it makes 36 bytes, which no
  // longer fit in the 32-byte block, so the source is read from a block being replaced.
  grown.append(grown.buffer + 20);
  EXPECT_EQ(bytes(grown), "0123456789abcd0123456789abcd6789abcd");

  TextValue exact("0123456789");
  exact.assignExact(exact.buffer + 4);
  EXPECT_EQ(bytes(exact), "456789");
}

TEST(TextValueLength, RecountSetAndTrim) {
  TextValue text;
  text.reserve(20, false);
  std::memset(text.buffer, 'z', text.capacity);  // foreign code filled the whole block
  // With no NUL inside the block, recountLength stops at capacity - 1. Here that is 31 for the
  // 32-byte block, leaving the last byte for the terminator.
  text.recountLength();
  EXPECT_EQ(text.length, text.capacity - 1);
  expectWellFormed(text);

  struct SetCase {
    int32_t n;
    uint32_t length;
  };
  // From length 4, 15 is accepted because it lies within the 16-byte block. 16 would leave no room
  // for the NUL and -1 is negative, so both leave the length at 4.
  for (SetCase c : {SetCase{4, 4}, SetCase{15, 15}, SetCase{16, 4}, SetCase{-1, 4}, SetCase{10, 10}, SetCase{0, 0}}) {
    TextValue cut("0123456789");
    cut.setLength(4);
    cut.setLength(c.n);  // may lengthen within the block: bytes past 4 are still there
    EXPECT_EQ(cut.length, c.length) << "n " << c.n;
    EXPECT_EQ(cut.buffer[cut.length], 0);
  }
  TextValue empty;
  empty.setLength(0);  // no block to write into
  EXPECT_EQ(empty.buffer, emptyText);

  struct TrimCase {
    std::string_view in, out;
  };
  // Only trailing control bytes are removed. A trailing space stays, as do bytes above 127 such as
  // 0xC8, and a control byte inside the text is untouched.
  const TrimCase trims[] = {{"ab\r\n", "ab"}, {"\x01\x02\t", ""}, {"ab\xC8", "ab\xC8"}, {"caf\xE9\r\n", "caf\xE9"}, {"a b", "a b"}, {"a\nb ", "a\nb "}};
  for (const TrimCase& c : trims) {
    TextValue trimmed;
    trimmed.appendBytes(c.in.data(), static_cast<uint32_t>(c.in.size()));
    trimmed.trimTrailingControls();
    EXPECT_EQ(bytes(trimmed), c.out);
    EXPECT_EQ(trimmed.buffer[trimmed.length], 0);
  }
}

TEST(TextConcatenation, OperandKinds) {
  TextValue a("a"), x("x");
  struct Case {
    TextValue result;
    const char* expected;
  };
  // Numbers are printed as numberText and integerText print them, so 100.0 appends "100" and 0.0
  // appends "0". A null C string adds nothing.
  const Case cases[] = {
      {a + int32_t{5}, "a5"},
      {2.5 + x, "2.5x"},
      {x + 100.0, "x100"},
      {x + 0.0, "x0"},
      {x + 0.25f, "x0.25"},
      {int32_t{-3} + x, "-3x"},
      {1.5f + x, "1.5x"},
      {"pre" + x, "prex"},
      {x + "post", "xpost"},
      {a + x, "ax"},
      {TextValue("1") + "2" + a + int32_t{3} + 4.5 + x, "12a34.5x"},
      {x + static_cast<const char*>(nullptr), "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes(c.result), c.expected);
    expectWellFormed(c.result);
  }
  TextValue sum = TextValue("0123456789") + "0123456789";
  // By the growth rule, 20 bytes give ((20 + 1) & ~15) + 16 = 32.
  EXPECT_EQ(sum.capacity, 32u);  // one block sized for the whole result

  TextValue appended("n=");
  appended += int32_t{7};
  appended += ", ";
  appended += 0.5;
  EXPECT_EQ(bytes(appended), "n=7, 0.5");
}

// Reduces a compare result to -1, 0 or 1, since only its sign is checked.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(TextComparison, ByteWiseStrcmpOrderForEveryOperandPair) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Bytes compare as unsigned, so 0xC8 sorts after "a". Uppercase sorts before lowercase, and a
  // prefix sorts before the longer text.
  const Case cases[] = {{"abc", "abd", -1}, {"ab", "abc", -1}, {"B", "a", -1}, {"abc", "abc", 0},
                        {"", "", 0},        {"", "a", -1},     {"\xC8", "a", 1}, {"a", "A", 1}};
  for (const Case& c : cases) {
    TextValue a(c.a), b(c.b);
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(sign(compare(a, c.b)), c.order);
    EXPECT_EQ(sign(compare(a, b)), c.order);
    // TextValue with TextValue, with a byte string on either side.
    EXPECT_EQ(a == b, c.order == 0);
    EXPECT_EQ(a == c.b, c.order == 0);
    EXPECT_EQ(c.a == b, c.order == 0);
    EXPECT_EQ(a != b, c.order != 0);
    EXPECT_EQ(a != c.b, c.order != 0);
    EXPECT_EQ(c.a != b, c.order != 0);
    EXPECT_EQ(a < b, c.order < 0);
    EXPECT_EQ(a < c.b, c.order < 0);
    EXPECT_EQ(c.a < b, c.order < 0);
    EXPECT_EQ(a > b, c.order > 0);
    EXPECT_EQ(a > c.b, c.order > 0);
    EXPECT_EQ(c.a > b, c.order > 0);
    EXPECT_EQ(a <= b, c.order <= 0);
    EXPECT_EQ(a <= c.b, c.order <= 0);
    EXPECT_EQ(c.a <= b, c.order <= 0);
    EXPECT_EQ(a >= b, c.order >= 0);
    EXPECT_EQ(a >= c.b, c.order >= 0);
    EXPECT_EQ(c.a >= b, c.order >= 0);
  }
}

TEST(TextComparison, EqualityOfTwoValuesAlsoComparesLengths) {
  TextValue plain("ab"), withNul;
  withNul.appendBytes("ab\0c", 4);
  EXPECT_FALSE(plain == withNul);
  EXPECT_TRUE(plain != withNul);
  EXPECT_TRUE(withNul == "ab");  // a byte string sees only the bytes before the NUL
  // compare, like the C string operator, stops at the first NUL, so only == and != between two
  // values see the bytes after it.
  EXPECT_EQ(compare(withNul, plain), 0);
}

TEST(TextFunctions, MidText) {
  struct Case {
    double start, count;
    const char* expected;
  };
  // start is zero-based, and a negative count means "to the end". A start below 0 or past the text
  // gives empty, and the count is clipped to the text. Fractional arguments are truncated, so 2.9
  // takes two bytes. 1e12 and -1e12 are expected to give empty as well.
  const Case cases[] = {{1, 3, "ell"}, {3, -1, "lo"}, {5, 1, ""},     {-1, 2, ""},     {0, 99, "Hello"},
                        {4, 9, "o"},   {0, 0, ""},    {2, -7, "llo"}, {0, 2.9, "He"},  {1e12, 1e12, ""},
                        {-1e12, 3, ""}};
  for (const Case& c : cases) {
    TextValue result = midText(TextValue("Hello"), c.start, c.count);
    EXPECT_EQ(bytes(result), c.expected) << c.start << ", " << c.count;
    expectWellFormed(result);
  }
  // The block holds count + 1 text bytes: 14 bytes need 32, 13 fit in 16.
  EXPECT_EQ(midText(TextValue("abcdefghijklmnopq"), 0, 14).capacity, 32u);
  EXPECT_EQ(midText(TextValue("abcdefghijklmnopq"), 2, 13).capacity, 16u);
}

TEST(TextFunctions, FindText) {
  struct Case {
    const char* text;
    const char* pattern;
    double start;
    int32_t expected;
  };
  // Results are zero-based byte positions, or -1 when nothing is found. An empty pattern matches
  // at start while start is at most the text length. A negative start finds nothing, and
  // overlapping matches count: "aa" in "aaa" from 1 is found at 1.
  const Case cases[] = {{"abcabc", "c", 3, 5}, {"abc", "x", 0, -1},  {"abc", "a", 4, -1},   {"abc", "", 2, 2},
                        {"abc", "", 3, 3},     {"abc", "", 4, -1},   {"abc", "a", -1, -1},  {"abcabc", "bc", 0, 1},
                        {"abcabc", "bc", 2, 4}, {"", "", 0, 0},      {"aaa", "aa", 1, 1},   {"abc", "abcd", 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    TextValue text(c.text), pattern(c.pattern);
    EXPECT_EQ(findText(c.text, c.pattern, c.start), c.expected);
    EXPECT_EQ(findText(text, c.pattern, c.start), c.expected);
    EXPECT_EQ(findText(c.text, pattern, c.start), c.expected);
    EXPECT_EQ(findText(text, pattern, c.start), c.expected);
  }
}

TEST(TextFunctions, ReplaceText) {
  struct Case {
    const char* source;
    const char* search;
    const char* replacement;
    const char* expected;
  };
  // Trace of "abb": replacing the leading "ab" gives "xyzab", and the "ab" formed by the
  // replacement's last byte and the source's last "b" is found and replaced too.
  const Case cases[] = {
      {"a-b-c", "-", "+", "a+b+c"},
      {"aXbXc", "X", "", "abc"},
      {"abb", "ab", "xyza", "xyzxyza"},  // the second match spans the first replacement's end
      {"aaa", "a", "aa", "aaaaaa"},
      {"abc", "", "zz", "abc"},          // nothing to search for
      {"", "", "", ""},
      {"abc", "d", "e", "abc"},
      {"aabcbc", "abc", "", ""},         // each removal exposes another match
      {"hello", "hello", "", ""},
      {"xyx", "x", "xyx", "xyxyxyx"},
  };
  for (const Case& c : cases) {
    TextValue result = replaceText(TextValue(c.source), TextValue(c.search), TextValue(c.replacement));
    EXPECT_EQ(bytes(result), c.expected) << c.source << " / " << c.search << " -> " << c.replacement;
    expectWellFormed(result);
  }
  TextValue source("a-b-c");
  TextValue result = replaceText(source, TextValue("-"), TextValue("+"));
  EXPECT_EQ(bytes(source), "a-b-c");
  // The equal-length replacement keeps the result in one 16-byte block, and the source value is
  // left unchanged.
  EXPECT_EQ(result.capacity, 16u);  // replaced in place in the copy
}

TEST(TextFunctions, CaseConversionTouchesOnlyAsciiLetters) {
  // Only A to Z and a to z change. Bytes above 127 and the punctuation next to the letter ranges
  // ([, `, { and @) stay as they are.
  TextValue text("aZ09\xE9\xC9[`{@");
  TextValue upper = upperCopy(text), lower = lowerCopy(text);
  EXPECT_EQ(bytes(upper), "AZ09\xE9\xC9[`{@");
  EXPECT_EQ(bytes(lower), "az09\xE9\xC9[`{@");
  EXPECT_EQ(bytes(text), "aZ09\xE9\xC9[`{@");
  upperInPlace(text);
  EXPECT_EQ(text, upper);
  lowerInPlace(text);
  EXPECT_EQ(text, lower);
}

TEST(TextFunctions, CharacterCodes) {
  // charText(0) is a one-byte text holding a NUL, with length 1 in an owned block, unlike the
  // empty value.
  TextValue nul = charText(0);
  EXPECT_EQ(nul.length, 1u);
  EXPECT_EQ(nul.capacity, 16u);
  EXPECT_EQ(nul.buffer[0], 0);
  EXPECT_EQ(bytes(charText(65)), "A");
  // 321 & 255 = 65, so only the low byte of the code is kept.
  EXPECT_EQ(bytes(charText(321)), "A");  // low 8 bits
  EXPECT_EQ(charCode(charText(200)), 200);
  EXPECT_EQ(charCode(TextValue("A")), 65);
  // charCode reads the first byte as unsigned, so 0xC8 gives 200, and an empty text gives 0.
  EXPECT_EQ(charCode(TextValue("\xC8xyz")), 200);
  EXPECT_EQ(charCode(TextValue()), 0);
}

TEST(TextFunctions, ByteSets) {
  const char* text = "key = value";
  // Both helpers return a pointer into the text, or nullptr when no byte qualifies. With an empty
  // set every byte is outside it, so findFirstNotOf returns the start.
  EXPECT_EQ(findAnyOf(text, "=:"), text + 4);
  EXPECT_EQ(findAnyOf(text, "#"), nullptr);
  EXPECT_EQ(findFirstNotOf(text, "key "), text + 4);
  EXPECT_EQ(findFirstNotOf("   ", " "), nullptr);
  EXPECT_EQ(findFirstNotOf(text, ""), text);
}

}  // namespace
}  // namespace vxl
