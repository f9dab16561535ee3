/*
 * Numeric helpers for the runtime's commands: trigonometry in degrees, remainders, absolute
 * values, extremes and the text length of numbers. Angles pass through the two conversion
 * constants below. The inverse sine and cosine clamp inputs at or beyond ±1 to their endpoint
 * angles, and the integer helpers step around the 32-bit cases that trap or overflow.
 */
#include <cmath>
#include <cstdint>

#include <vxl/values.h>

#include "values/number_conversion.h"

namespace vxl {

namespace {
constexpr double radiansPerDegree = 0.017453292519943295;
constexpr double degreesPerRadian = 57.29577951308232;
}  // namespace

// For example, sine(30) multiplies 30 by about 0.01745 to get about 0.5236 radians and returns
// about 0.5.
double sine(double degrees) { return std::sin(degrees * radiansPerDegree); }
double cosine(double degrees) { return std::cos(degrees * radiansPerDegree); }
double tangent(double degrees) { return std::tan(degrees * radiansPerDegree); }
double arcTangent2(double y, double x) { return std::atan2(y, x) * degreesPerRadian; }

double arcSine(double x) {
  // Inputs at or beyond ±1, such as a rounded 1.0000001, give the endpoint angle rather than the
  // NaN std::asin would return.
  if (x >= 1) return 90;
  if (x <= -1) return -90;
  return std::asin(x) * degreesPerRadian;
}

double arcCosine(double x) {
  if (x >= 1) return 0;
  if (x <= -1) return 180;
  return std::acos(x) * degreesPerRadian;
}

double power(double base, double exponent) { return std::pow(base, exponent); }

// A zero divisor gives 0 rather than the NaN std::fmod returns; otherwise the result takes the
// sign of x, so floatRemainder(-7, 3) is -1.
double floatRemainder(double x, double y) { return y == 0 ? 0 : std::fmod(x, y); }

int32_t integerRemainder(int32_t a, int32_t b) {
  // -2147483648 % -1 traps on x86; its remainder is 0 like any a % -1.
  if (b == 0 || b == -1) return 0;
  return a % b;
}

double squareRoot(double x) { return std::sqrt(x); }
double absoluteValue(double x) { return std::fabs(x); }

int32_t absoluteValue(int32_t a) {
  // Negated in unsigned arithmetic: -2147483648 has no positive counterpart.
  return a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a;
}

double maximum(double a, double b) { return a > b ? a : b; }
double minimum(double a, double b) { return a < b ? a : b; }
int32_t maximum(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t minimum(int32_t a, int32_t b) { return a < b ? a : b; }
// The double is truncated and saturated by integerArgument first, so maximum(5, 7.9) compares 5
// with 7 and gives 7.
int32_t maximum(int32_t a, double x) { return maximum(a, integerArgument(x)); }

// Adds in place and returns the same variable, so the caller can keep using the result as that
// variable.
double& incrementBy(double& variable, double amount) {
  variable += amount;
  return variable;
}

// Counts the characters numberText writes, so 0.5 gives 3 for "0.5".
int32_t numberTextLength(double value) { return static_cast<int32_t>(numberText(value).length); }
int32_t numberTextLength(int32_t value) { return static_cast<int32_t>(integerText(value).length); }

}  // namespace vxl
