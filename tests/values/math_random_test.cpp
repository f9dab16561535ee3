/*
 * Checks the degree-based trigonometry, the clamping of out-of-range arcsine and arccosine,
 * remainders with a zero divisor, integer and mixed maximum and minimum, the length of a number's
 * text, and the random generator against fixed reference values. The generator tests seed both a
 * local RandomGenerator and the runtime's shared one, comparing raw draws and ranged draws from
 * the same zeroed starting state. Reseeding and empty ranges are checked by comparing the
 * generator's bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <vxl/values.h>

#include "values/random.h"

namespace vxl {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct MathCase {
  const char* name;
  double result;
  double expected;
};

TEST(MathCommands, DegreesClampsAndRemainders) {
  // Each result is computed when the array is built and then compared within 1e-12.
  const MathCase cases[] = {
      {"sine 90", sine(90), 1},
      {"cosine 180", cosine(180), -1},
      {"tangent 45", tangent(45), 1},
      {"atan2(1, 1)", arcTangent2(1, 1), 45},
      {"atan2(1, -1)", arcTangent2(1, -1), 135},
      {"atan2(-1, 0)", arcTangent2(-1, 0), -90},
      {"asin 0.5", arcSine(0.5), 30},
      {"asin 1.5", arcSine(1.5), 90},
      {"asin -2", arcSine(-2), -90},
      {"acos 1", arcCosine(1), 0},
      {"acos -1.0001", arcCosine(-1.0001), 180},
      {"acos 0.5", arcCosine(0.5), 60},
      {"power", power(2, 10), 1024},
      {"fmod 5.5 by 2", floatRemainder(5.5, 2), 1.5},
      {"fmod -5.5 by 2", floatRemainder(-5.5, 2), -1.5},
      {"fmod by 0", floatRemainder(5.5, 0), 0},
      {"sqrt", squareRoot(2.25), 1.5},
      {"abs", absoluteValue(-2.5), 2.5},
      {"increment", [] { double v = 1.5; incrementBy(v, 2); return v; }(), 3.5},
  };
  for (const MathCase& c : cases) EXPECT_NEAR(c.result, c.expected, 1e-12) << c.name;
  EXPECT_TRUE(std::isnan(squareRoot(-1)));
}

TEST(MathCommands, IntegerForms) {
  // The remainder takes the dividend's sign (−7 by 3 gives −1), and a zero divisor gives 0.
  EXPECT_EQ(integerRemainder(-7, 3), -1);
  EXPECT_EQ(integerRemainder(7, -3), 1);
  EXPECT_EQ(integerRemainder(7, 0), 0);
  // The one quotient that overflows: no trap, remainder 0.
  EXPECT_EQ(integerRemainder(std::numeric_limits<int32_t>::min(), -1), 0);
  EXPECT_EQ(absoluteValue(int32_t{-5}), 5);
  // The absolute value of the most negative int32 has no positive form, so it comes back
  // unchanged.
  EXPECT_EQ(absoluteValue(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(maximum(int32_t{3}, int32_t{-4}), 3);
  EXPECT_EQ(minimum(int32_t{3}, int32_t{-4}), -4);
  // Mixed int and double results are truncated toward zero: the maximum of 2 and 2.9 is 2.9,
  // giving 2, and the maximum of −5 and −2.9 is −2.9, giving −2.
  EXPECT_EQ(maximum(int32_t{2}, 2.9), 2);
  EXPECT_EQ(maximum(int32_t{2}, 3.9), 3);
  EXPECT_EQ(maximum(int32_t{-5}, -2.9), -2);
}

TEST(MathCommands, MaximumAndMinimumGiveTheSecondOnTiesAndNaN) {
  EXPECT_EQ(maximum(1.0, 2.0), 2.0);
  EXPECT_EQ(minimum(1.0, 2.0), 1.0);
  // 0.0 and −0.0 compare equal, so the tie returns the second argument, −0.0.
  EXPECT_TRUE(std::signbit(maximum(0.0, -0.0)));
  EXPECT_TRUE(std::signbit(minimum(0.0, -0.0)));
  // Comparisons with NaN are false, so the second argument wins: (nan, 3) gives 3, but (3, nan)
  // gives NaN.
  EXPECT_EQ(maximum(nan, 3.0), 3.0);
  EXPECT_TRUE(std::isnan(maximum(3.0, nan)));
  EXPECT_EQ(minimum(nan, 3.0), 3.0);
  EXPECT_TRUE(std::isnan(minimum(3.0, nan)));
}

TEST(MathCommands, LengthOfANumbersText) {
  EXPECT_EQ(numberTextLength(100.0), 3);
  EXPECT_EQ(numberTextLength(-2.5), 4);
  EXPECT_EQ(numberTextLength(1.0 / 3), 12);
  // −2147483648 is ten digits plus the sign, 11 characters; 100.0 gives 3, so a whole number has
  // no decimal part in its text.
  EXPECT_EQ(numberTextLength(int32_t{-2147483647 - 1}), 11);
}

// First values after seeding a zeroed generator, computed by
// isaac_reference.py, an implementation written separately from the
// generator's description.
struct ReferenceRun {
  int32_t seed;
  int32_t range;
  uint32_t raw[6];
  int32_t ranged[6];
};

// Ranged values are the raw values modulo range + 1: 1391571674 mod 1001 = 493, and for range
// 2147483647, 3059810170 − 2³¹ = 912326522.
const ReferenceRun referenceRuns[] = {
    {0, 1000, {1391571674u, 735912094u, 1754028017u, 2161285782u, 1174172069u, 2975160110u},
     {493, 918, 742, 656, 70, 923}},
    {1, 100, {893009712u, 3125612132u, 3829484878u, 664597453u, 1138601921u, 159870733u},
     {32, 78, 87, 81, 35, 55}},
    {12345, 12, {3348444910u, 4056185149u, 3233608359u, 2334159719u, 3185170055u, 414202608u},
     {5, 3, 7, 8, 2, 1}},
    {-7, 2147483647, {1094048541u, 3059810170u, 3612010919u, 290303064u, 2771385264u, 1313625607u},
     {1094048541, 912326522, 1464527271, 290303064, 623901616, 1313625607}},
    {1700000000, 40, {3544487706u, 1378451881u, 2177906969u, 1355795288u, 4235386560u, 3016116435u},
     {27, 24, 7, 31, 9, 20}},
};

TEST(RandomGenerator, MatchesTheReferenceFromAZeroedState) {
  for (const ReferenceRun& run : referenceRuns) {
    RandomGenerator generator;
    seedGenerator(generator, run.seed);
    for (uint32_t expected : run.raw) EXPECT_EQ(nextRandomValue(generator), expected) << "seed " << run.seed;

    // Zeroes the shared generator so that seedRandom starts from the same state as the local one.
    runtimeRandomGenerator() = RandomGenerator{};
    seedRandom(run.seed);
    for (int32_t expected : run.ranged) EXPECT_EQ(randomRange(run.range), expected) << "seed " << run.seed;
  }
}

TEST(RandomGenerator, ReseedingFoldsInTheLastBlock) {
  RandomGenerator first, second;
  seedGenerator(first, 42);
  seedGenerator(second, 42);
  EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
  // Seeding mixes in the generator's existing state, so seeding the same value into a used
  // generator gives a different stream.
  seedGenerator(second, 42);  // now from a used results block
  EXPECT_NE(nextRandomValue(first), nextRandomValue(second));
}

TEST(RandomGenerator, EmptyRangesDoNotDraw) {
  seedRandomGenerator(9);
  RandomGenerator before = runtimeRandomGenerator();
  // Zero, negative and fractional ranges below 1 return 0 without drawing, which the byte
  // comparison after them confirms.
  EXPECT_EQ(randomRange(0), 0);
  EXPECT_EQ(randomRange(-5), 0);
  EXPECT_EQ(randomRange(0.9), 0);  // truncated to 0
  EXPECT_EQ(std::memcmp(&before, &runtimeRandomGenerator(), sizeof before), 0);

  std::vector<int32_t> seen(2);
  for (int n = 0; n < 200; ++n) {
    // The range is inclusive, so range 1 yields 0 or 1, and 200 draws are expected to produce
    // both.
    int32_t value = randomRange(1);
    ASSERT_TRUE(value == 0 || value == 1);
    ++seen[value];
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

}  // namespace
}  // namespace vxl
