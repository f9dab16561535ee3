#pragma once
// Values: text functions, number formatting, data lists, arrays, math and
// random numbers. Integer parameters arrive as doubles and are truncated
// toward zero; positions in texts count from 0.

#include <cstdint>

#include <vxl/text_value.h>
#include <vxl/value_array.h>

namespace vxl {

// ---- Text functions ----

// count bytes of source from start (count < 0: to the end); out-of-range
// arguments give the empty text.
TextValue midText(const TextValue& source, double start, double count);

// Position of the first occurrence of pattern at or after start, or -1.
// start beyond the end of the text (or negative) gives -1; an empty pattern
// matches at start.
int32_t findText(const char* text, const char* pattern, double start);
int32_t findText(const TextValue& text, const char* pattern, double start);
int32_t findText(const char* text, const TextValue& pattern, double start);
int32_t findText(const TextValue& text, const TextValue& pattern, double start);

// Every occurrence of search replaced. After a replacement that changes the
// length, the search resumes one byte past the replacement's last byte that
// could start a new match across its end ("ab" -> "xyza" turns "abb" into
// "xyzxyza"). An empty search text returns the source unchanged.
TextValue replaceText(const TextValue& source, const TextValue& search,
                      const TextValue& replacement);

// ASCII letters only; every other byte stays.
void upperInPlace(TextValue& text);
void lowerInPlace(TextValue& text);
TextValue upperCopy(const TextValue& text);
TextValue lowerCopy(const TextValue& text);

// One byte (the low 8 bits of code; code 0 gives a text of length 1 holding
// a NUL).
TextValue charText(double code);
// The first byte as 0-255; 0 for the empty text.
int32_t charCode(const TextValue& text);

// First byte of text that is (is not) in set, or null.
const char* findAnyOf(const char* text, const char* set);
const char* findFirstNotOf(const char* text, const char* set);

// ---- Number formatting ----

// value with `decimals` digits after the point, right-aligned in a field of
// `width` bytes (a negative width left-aligns); never exponent form, always a
// decimal point. A negative number of decimals means the default of 6; width
// and decimals are limited to 16,777,216 each.
TextValue formatNumber(double width, double decimals, double value);

// ---- Data lists: constant items written into the user program ----

struct DataItem {
  double number;
  const char* text;  // null marks a numeric item
};

struct DataList {
  const DataItem* items;
  int32_t itemCount;
  int32_t nextItem;
};

// Makes list current and starts it over at its first item.
void selectDataList(DataList& list);
// Each read takes the next item of the current list; reading with no list
// selected or past its end is runtime error 20 ("out of data").
TextValue readDataText();
double readDataNumber();
int32_t readDataInteger();

// ---- Math (angles in degrees) ----

double sine(double degrees);
double cosine(double degrees);
double tangent(double degrees);
double arcTangent2(double y, double x);
double arcSine(double x);    // clamped: 90 for x >= 1, -90 for x <= -1
double arcCosine(double x);  // clamped: 0 for x >= 1, 180 for x <= -1
double power(double base, double exponent);
double floatRemainder(double x, double y);          // 0 when y is 0
int32_t integerRemainder(int32_t a, int32_t b);     // 0 when b is 0
double squareRoot(double x);
double absoluteValue(double x);
int32_t absoluteValue(int32_t a);  // -2147483648 stays -2147483648
double maximum(double a, double b);  // equal or NaN: b
double minimum(double a, double b);  // equal or NaN: b
int32_t maximum(int32_t a, int32_t b);
int32_t minimum(int32_t a, int32_t b);
int32_t maximum(int32_t a, double x);  // x truncated toward zero
double& incrementBy(double& variable, double amount);
int32_t numberTextLength(double value);
int32_t numberTextLength(int32_t value);

// ---- Random numbers ----

void seedRandom(double seed);
// An integer from 0 to n inclusive; 0 without drawing when n <= 0.
int32_t randomRange(double n);

}  // namespace vxl
