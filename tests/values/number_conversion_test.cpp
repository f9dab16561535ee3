/*
 * Checks the conversions between numbers and TextValue text: numberText and integerText print
 * numbers, textToNumber and textToInteger read the leading number of a text, and formatNumber pads
 * a number to a width with fixed decimals. The comparison operators between text and numbers
 * choose how to read the text from the number's C++ type. The locale test runs under a
 * decimal-comma locale and checks that none of these conversions follows it. The data list tests
 * select a DataList and then read its items in order, and each selection starts over at the first
 * item. Reading past the end, or before any list is selected, must end the program with runtime
 * error 20; death tests check this by running the statement in a child process.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include <vxl/values.h>

#include "runtime_error_expect.h"
#include "values/comma_locale.h"

namespace vxl {
namespace {

// Builds the string from length bytes instead of stopping at a NUL, so the check sees exactly what
// the value holds.
std::string bytes(const TextValue& text) { return std::string(text.buffer, text.length); }

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(NumberToText, TenSignificantDigits) {
  struct Case {
    double value;
    const char* text;
  };
  // The cases expect ten significant digits with trailing zeros dropped. 1234567890 fits in ten
  // digits, but 12345678901 becomes 1.23456789e+10. 0.0001 stays plain while 0.00001 switches to
  // 1e-05. The float 0.1 widened to double shows its binary error at the tenth digit.
  const Case cases[] = {{3, "3"},
                        {100, "100"},
                        {0.5, "0.5"},
                        {-2.25, "-2.25"},
                        {1.0 / 3, "0.3333333333"},
                        {0, "0"},
                        {1234567890, "1234567890"},
                        {12345678901.0, "1.23456789e+10"},
                        {2.0 / 3 * 1000, "666.6666667"},
                        {0.0001, "0.0001"},
                        {0.00001, "1e-05"},
                        {1e20, "1e+20"},
                        {-1.5e-300, "-1.5e-300"},
                        {static_cast<double>(0.1f), "0.1000000015"},
                        {inf, "inf"}};
  for (const Case& c : cases) {
    TextValue text = numberText(c.value);
    EXPECT_EQ(bytes(text), c.text);
    // Every numberText result gets a 64-byte block, while integerText gets 16, enough for the
    // eleven characters of -2147483648 plus the NUL.
    EXPECT_EQ(text.capacity, 64u);
  }
  EXPECT_EQ(bytes(integerText(0)), "0");
  EXPECT_EQ(bytes(integerText(-2147483647 - 1)), "-2147483648");
  EXPECT_EQ(integerText(7).capacity, 16u);
}

TEST(TextToNumber, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double number;
  };
  // Only a leading decimal number is read, after optional whitespace and sign; otherwise the
  // result is 0. "nan", "inf" and "0x10" all give 0, and "- 3" fails because a space follows the
  // sign. An incomplete exponent as in "1e" is ignored. Overflow gives plus or minus infinity and
  // underflow gives 0.
  const Case cases[] = {{"2.5", 2.5},     {"  -7.25e2x", -725}, {"+.5", 0.5},   {".", 0},
                        {"abc", 0},       {"", 0},              {"1e", 1},      {"12abc", 12},
                        {"5.", 5},        {"\t\n 3", 3},        {"- 3", 0},     {"1e+2", 100},
                        {"nan", 0},       {"inf", 0},           {"0x10", 0},    {"1e400", inf},
                        {"-1e400", -inf}, {"1e-400", 0},        {"0.000000000000000000001e-310", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(textToNumber(c.text), c.number) << c.text;
    // The C string and TextValue overloads must agree on every case.
    EXPECT_EQ(textToNumber(TextValue(c.text)), c.number) << c.text;
  }
  // A null C string is expected to read as 0.
  EXPECT_EQ(textToNumber(static_cast<const char*>(nullptr)), 0);
}

TEST(TextToInteger, ReadsDecimalDigitsOnly) {
  struct Case {
    const char* text;
    int32_t number;
  };
  // textToInteger stops at the first non-digit, so "3.9" gives 3 and "1e3" gives 1, not 1000.
  // Values past the int32_t range saturate at its maximum or minimum instead of wrapping.
  const Case cases[] = {{"3.9", 3},
                        {"1e3", 1},
                        {" -42x", -42},
                        {"+7", 7},
                        {"x", 0},
                        {"", 0},
                        {"2147483647", 2147483647},
                        {"-2147483648", -2147483647 - 1},
                        {"99999999999999999999", 2147483647},
                        {"-99999999999999999999", -2147483647 - 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(textToInteger(c.text), c.number) << c.text;
    EXPECT_EQ(textToInteger(TextValue(c.text)), c.number) << c.text;
  }
}

// Conversions must not follow a locale with a decimal comma.
TEST(NumberConversion, IgnoresTheProcessLocale) {
  // CommaLocale tries to set a locale whose decimal separator is a comma. When none is available
  // the test is skipped, not failed.
  test::CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 2.5);
  EXPECT_STREQ(printed, "2,5");  // the locale is really in effect

  EXPECT_EQ(textToNumber("2.5"), 2.5);
  // The comma ends the number, so "2,5" reads as 2 even though the active locale would accept it.
  EXPECT_EQ(textToNumber("2,5"), 2);
  EXPECT_EQ(bytes(numberText(2.5)), "2.5");
  EXPECT_EQ(bytes(formatNumber(0, 2, 2.5)), "2.50");
}

TEST(TextNumberComparison, TheNumbersKindDecidesTheConversion) {
  TextValue twelveAbc("12abc"), sevenBlank("  7"), x("x"), twoHalf("2.5");
  // The overload follows the C++ type of the number. An integer operand reads the text with
  // textToInteger, so "2.5" equals 2. A double or float reads it with textToNumber, so it equals
  // 2.5 and is greater than 2.0.
  EXPECT_TRUE(twelveAbc == 12);
  EXPECT_TRUE(sevenBlank < 8);
  EXPECT_TRUE(x == 0);
  EXPECT_TRUE(twoHalf == 2);     // integer: textToInteger
  EXPECT_FALSE(twoHalf == 2.0);  // double: textToNumber
  EXPECT_TRUE(twoHalf == 2.5f);
  EXPECT_TRUE(2.0 < twoHalf);
  EXPECT_FALSE(2 < twoHalf);
  EXPECT_TRUE(twoHalf != 3);
  EXPECT_TRUE(twoHalf >= 2.5);
  EXPECT_TRUE(twoHalf <= 2);
  EXPECT_TRUE(3 > twoHalf);
  // compare returns -1, 0 or 1 here. Against 2.0 the text reads as 2.5 and is greater; against 2
  // it reads as 2 and is equal.
  EXPECT_EQ(compare(twoHalf, 2.0), 1);
  EXPECT_EQ(compare(twoHalf, 2), 0);
  EXPECT_EQ(compare(twoHalf, 3), -1);
  EXPECT_EQ(compare(twoHalf, 2.5), 0);
}

TEST(FormatNumber, WidthAndDecimals) {
  struct Case {
    double width, decimals, value;
    std::string text;
  };
  // A positive width pads on the left and a negative one on the right. Width and decimals are
  // truncated toward zero, and negative decimals mean six. The halfway value 0.125 rounds to even,
  // and the sign of -0.0 is kept.
  const Case cases[] = {{8, 2, 3.14159, "    3.14"},
                        {0, 0, 3.14159, "3"},
                        {-6, 1, 2.5, "2.5   "},
                        {8.9, 2.9, 3.14159, "    3.14"},  // truncated to 8 and 2
                        {2, 3, -1.5, "-1.500"},
                        {0, 2, 1e20, "100000000000000000000.00"},
                        {0, -1, 1.5, "1.500000"},  // negative decimals: the default 6
                        {0, 2, 0.125, "0.12"},       // exact binary value 0.125 rounds to even
                        {0, 0, -0.0, "-0"},
                        {60, 0, 7, std::string(59, ' ') + "7"},
                        {0, 50, 1, "1." + std::string(50, '0')},
                        {-50, 40, 0.5, "0.5" + std::string(39, '0') + std::string(8, ' ')}};
  for (const Case& c : cases) {
    TextValue text = formatNumber(c.width, c.decimals, c.value);
    EXPECT_EQ(bytes(text), c.text) << c.width << ", " << c.decimals << ", " << c.value;
    // Even the one-character result "3" gets at least this block.
    EXPECT_GE(text.capacity, 48u);
  }
  // Widths and decimals far beyond the 47-byte block grow it.
  TextValue wide = formatNumber(-100000, 1200, 1);
  // Width -100000 left-aligns the value. "1.", then 1200 zeros, fill indices 0 to 1201, and spaces
  // run from 1202 up to 100000 bytes.
  EXPECT_EQ(wide.length, 100000u);
  EXPECT_EQ(std::string(wide.buffer, 4), "1.00");
  EXPECT_EQ(wide.buffer[1201], '0');
  EXPECT_EQ(wide.buffer[1202], ' ');
  // For NaN only the field width is checked: the text must still fill the six-byte field.
  EXPECT_EQ(bytes(formatNumber(6, 2, std::nan(""))).size(), 6u);
  // Absurd fields are limited instead of exhausting memory or the counters.
  TextValue huge = formatNumber(-4e9, 4e9, 1);
  // The decimals stop at 1 << 24, so the text is "1", the point and 16777216 zeros. The width adds
  // no padding past that length.
  EXPECT_EQ(huge.length, 2u + (1u << 24));
  EXPECT_EQ(huge.buffer[huge.length - 1], '0');
}

// Each DataItem pairs a number with a text pointer. A null text marks a numeric item, which
// readDataText prints as a number.
const DataItem mixedItems[] = {{2.75, nullptr}, {-2.75, nullptr}, {0, "4.5"}, {0, "word"}, {100, nullptr}};

TEST(DataList, ReadsItemsAsTextNumbersAndIntegers) {
  // The list is built with 3 as its next item, but selectDataList resets nextItem to 0.
  DataList list{mixedItems, 5, 3};
  selectDataList(list);
  EXPECT_EQ(list.nextItem, 0);
  // readDataInteger truncates toward zero, 2.75 to 2 and -2.75 to -2, and reads the textual item
  // "4.5" as 4.
  EXPECT_EQ(readDataInteger(), 2);
  EXPECT_EQ(readDataInteger(), -2);
  EXPECT_EQ(readDataInteger(), 4);
  EXPECT_EQ(readDataNumber(), 0);  // "word"
  EXPECT_EQ(bytes(readDataText()), "100");

  selectDataList(list);  // starts over
  EXPECT_EQ(bytes(readDataText()), "2.75");
  EXPECT_EQ(readDataNumber(), -2.75);
  EXPECT_EQ(bytes(readDataText()), "4.5");
  EXPECT_EQ(bytes(readDataText()), "word");
  EXPECT_EQ(readDataNumber(), 100);
}

using DataListError = testing::RuntimeErrorTest;

TEST_F(DataListError, ReadingPastTheEndIsOutOfData) {
  const DataItem one[] = {{1, nullptr}};
  DataList list{one, 1, 0};
  selectDataList(list);
  // The first read takes the only item and the second runs out, which must end the program with
  // error 20.
  VXL_EXPECT_RUNTIME_ERROR((readDataNumber(), readDataNumber()), 20);
  selectDataList(list);
  VXL_EXPECT_RUNTIME_ERROR((readDataText(), readDataText()), 20);
  // An empty list with a null item pointer must fail on its very first read.
  DataList empty{nullptr, 0, 0};
  selectDataList(empty);
  VXL_EXPECT_RUNTIME_ERROR(readDataInteger(), 20);
}

TEST_F(DataListError, ReadingBeforeAnyListIsSelectedIsOutOfData) {
  // A fresh process: no list has been selected there yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  VXL_EXPECT_RUNTIME_ERROR(readDataNumber(), 20);
}

}  // namespace
}  // namespace vxl
