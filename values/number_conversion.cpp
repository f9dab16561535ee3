// Numbers to text and text to numbers, independent of the process locale:
// std::to_chars and std::from_chars always use a decimal point.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include <vxl/text_value.h>
#include <vxl/values.h>

#include "values/number_conversion.h"

namespace vxl {

TextValue integerText(int32_t value) {
  TextValue text;
  text.reserve(11, false);  // a block of 16
  auto [end, error] = std::to_chars(text.buffer, text.buffer + 11, value);
  (void)error;  // 11 bytes always suffice
  *end = 0;
  text.recountLength();
  return text;
}

TextValue numberText(double value) {
  TextValue text;
  text.reserve(47, false);  // a block of 64
  // The shortest of fixed and exponent form with 10 significant digits;
  // trailing zeros of the fraction and a bare point are never written.
  auto [end, error] =
      std::to_chars(text.buffer, text.buffer + 47, value, std::chars_format::general, 10);
  (void)error;  // at most 17 bytes
  *end = 0;
  text.recountLength();
  return text;
}

namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* skipBlanks(const char* text) {
  while (isBlank(*text)) ++text;
  return text;
}

// from_chars reports a value beyond the double range without giving it:
// decide between overflow and underflow from the decimal magnitude of the
// matched digits.
double outOfRangeValue(const char* first, const char* last) {
  int64_t magnitude = 0;  // position of the first significant digit
  bool seenPoint = false, seenSignificant = false;
  const char* p = first;
  for (; p < last && (isDigit(*p) || *p == '.'); ++p) {
    if (*p == '.') {
      seenPoint = true;
    } else if (!seenSignificant) {
      if (*p != '0') {
        seenSignificant = true;
        if (seenPoint) magnitude = magnitude - 1;  // already counted zeros
      } else if (seenPoint) {
        --magnitude;
      }
    } else if (!seenPoint) {
      ++magnitude;
    }
  }
  if (p < last && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t exponent = 0;
    for (; p < last && isDigit(*p); ++p) {
      if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

double textToNumber(const char* text) {
  if (!text) return 0;
  const char* p = skipBlanks(text);
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Only digits may start a number: no "inf", "nan" or hexadecimal forms.
  if (!isDigit(*p) && !(*p == '.' && isDigit(p[1]))) return 0;
  const char* last = p;
  while (*last) ++last;
  double value = 0;
  auto [end, error] = std::from_chars(p, last, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) value = outOfRangeValue(p, end);
  return negative ? -value : value;
}

double textToNumber(const TextValue& text) { return textToNumber(text.buffer); }

int32_t textToInteger(const char* text) {
  if (!text) return 0;
  const char* p = skipBlanks(text);
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Accumulated as a negative number so that INT32_MIN fits; saturates.
  int64_t value = 0;
  for (; isDigit(*p); ++p) {
    value = value * 10 - (*p - '0');
    if (value < INT32_MIN) {
      value = INT32_MIN - int64_t{1};
      if (!negative) break;
    }
  }
  if (negative) return value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
  return -value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(-value);
}

int32_t textToInteger(const TextValue& text) { return textToInteger(text.buffer); }

int32_t compare(const TextValue& text, double number) {
  double value = textToNumber(text);
  return value < number ? -1 : (value > number ? 1 : 0);
}

int32_t compare(const TextValue& text, int32_t number) {
  int32_t value = textToInteger(text);
  return value < number ? -1 : (value > number ? 1 : 0);
}

TextValue formatNumber(double widthArgument, double decimalsArgument, double value) {
  // Fields beyond 16 MiB are cut to it: the text has to fit in memory.
  constexpr int64_t longestField = int64_t{1} << 24;
  int64_t width = std::clamp<int64_t>(integerArgument(widthArgument), -longestField, longestField);
  int64_t decimals = std::min<int64_t>(integerArgument(decimalsArgument), longestField);
  if (decimals < 0) decimals = 6;
  // A double has at most 1074 fraction digits; beyond them only zeros follow.
  constexpr int64_t exactDecimals = 1080;
  char digits[1500];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                                    static_cast<int>(std::min(decimals, exactDecimals)));
  (void)error;  // 1 + 309 + 1 + 1080 bytes at most
  int64_t digitCount = end - digits;
  int64_t trailingZeros = std::isfinite(value) ? std::max<int64_t>(decimals - exactDecimals, 0) : 0;
  int64_t textLength = digitCount + trailingZeros;
  int64_t padding = std::max<int64_t>((width < 0 ? -width : width) - textLength, 0);

  TextValue text;
  text.reserve(static_cast<uint32_t>(std::max<int64_t>(36, textLength + padding)), false);
  char* out = text.buffer;
  if (width > 0) out = std::fill_n(out, padding, ' ');
  out = std::copy(digits, end, out);
  out = std::fill_n(out, trailingZeros, '0');
  if (width < 0) out = std::fill_n(out, padding, ' ');
  *out = 0;
  text.recountLength();
  return text;
}

int32_t integerArgument(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace vxl
