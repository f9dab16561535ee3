/*
 * Drives GlyphRain::runFrame one frame at a time through a fixture that replaces its commands. The
 * timer returns queued readings and then holds clock_, the random source cycles through 0 to 6
 * while recording each requested limit, and draws are collected. Tests seed glyphs with add or let
 * rows spawn, then check counts, positions, speeds and spawn times.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "app/glyph_rain.h"

namespace vxl::testing {
namespace {

struct DrawCall {
  double x, y, frame;
};

// A simulated clock, scripted random numbers and a record of what is drawn.
class GlyphRainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rain_.viewWidth = 300;
    rain_.viewHeight = 500;
    commands_.sinceStartTimer = [this] {
      if (!clockReadings_.empty()) {
        clock_ = clockReadings_.front();
        clockReadings_.pop_front();
      }
      return clock_;
    };
    // The limit is recorded but ignored: successive calls yield 0, 1, …, 6, 0, so a row's values
    // are predictable.
    commands_.randomRange = [this](double n) {
      randomLimits_.push_back(n);
      int32_t value = nextRandom_;
      nextRandom_ = (nextRandom_ + 1) % 7;
      return value;
    };
    commands_.drawGlyph = [this](double x, double y, double frame) {
      draws_.push_back({x, y, frame});
    };
  }

  void frame() {
    draws_.clear();
    rain_.runFrame(commands_);
  }
  int32_t count() { return dimensionSize(rain_.glyphs, 0); }
  Glyph& glyph(int32_t i) { return rain_.glyphs(i); }
  void add(double y, double speed, double acceleration) {
    Glyph g;
    g.y = y;
    g.speed = speed;
    g.acceleration = acceleration;
    appendElement(rain_.glyphs, g);
  }

  GlyphRain rain_;
  GlyphRainCommands commands_;
  double clock_ = 0;
  std::deque<double> clockReadings_;  // successive timer readings, then clock_ stays
  std::vector<double> randomLimits_;
  int32_t nextRandom_ = 0;
  std::vector<DrawCall> draws_;
};

TEST_F(GlyphRainTest, RowsSpawnOnlyWhenTheTimerIsStrictlyPastTheSpawnTime) {
  frame();
  EXPECT_EQ(count(), 0) << "the timer at 0 is not past 0";

  // Spawning reads the timer twice: 0.5 passes the check against 0, and the second reading, 3,
  // plus 100 gives 103.
  clockReadings_ = {0.5, 3};  // the spawn time is taken from a second reading
  frame();
  EXPECT_EQ(count(), 41);
  EXPECT_EQ(rain_.nextSpawnTime, 103);

  clock_ = 103;
  frame();
  EXPECT_EQ(count(), 41);
  // 103 is not past 103, but 103.001 is, so the next spawn becomes 203.001.
  clock_ = 103.001;
  frame();
  EXPECT_EQ(count(), 82);
  EXPECT_DOUBLE_EQ(rain_.nextSpawnTime, 203.001);
}

// Column c draws cycle values 2c and 2c+1 mod 7, frame first and then acceleration, and sits at x
// = 14c, putting column 40 at 560.
TEST_F(GlyphRainTest, ARowHas41ColumnsWithTwoRandomDrawsEach) {
  clock_ = 1;
  frame();
  ASSERT_EQ(count(), 41);
  ASSERT_EQ(randomLimits_.size(), 82u);
  for (int c = 0; c < 41; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(randomLimits_[2 * c], 181) << "the frame is drawn first";
    EXPECT_EQ(randomLimits_[2 * c + 1], 100) << "then the acceleration";
    const Glyph& g = glyph(c);
    EXPECT_EQ(g.x, c * 14);
    EXPECT_EQ(g.frame, (2 * c) % 7);
    EXPECT_EQ(g.acceleration, (2 * c + 1) % 7);
    EXPECT_EQ(g.maxSpeed, 3);
    EXPECT_DOUBLE_EQ(g.y, -14 + g.speed) << "moved once in the frame it appeared";
  }
  EXPECT_EQ(glyph(40).x, 560) << "the last column lies beyond the 300-pixel window";
  ASSERT_EQ(draws_.size(), 41u);
  EXPECT_EQ(draws_[40].x, 560);
  EXPECT_EQ(draws_[40].frame, glyph(40).frame);
}

TEST_F(GlyphRainTest, SpeedGrowsUntilTheCapWhichOneStepMayOvershoot) {
  struct Case { double acceleration; std::vector<double> speeds; };
  // Speed grows each frame by a tenth of the acceleration while it is below the cap of 3; the step
  // that crosses the cap stays, so 25 gives 2.5 and then 5.
  const Case cases[] = {
      {0, {0, 0, 0}},
      {10, {1, 2, 3, 3}},
      {25, {2.5, 5, 5}},
      {100, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acceleration);
    // clock_ stays 0, so no row spawns and the seeded glyph stays alone.
    rain_.glyphs = ValueArray<Glyph>();
    add(-14, 0, c.acceleration);
    double y = -14;
    for (double speed : c.speeds) {
      frame();
      y += speed;
      EXPECT_DOUBLE_EQ(glyph(0).speed, speed);
      EXPECT_DOUBLE_EQ(glyph(0).y, y);
    }
  }
}

// Removal happens inside the move pass without skipping the next glyph, and a removed glyph is
// still drawn in that frame.
TEST_F(GlyphRainTest, GlyphsLeaveOnlyWhenStrictlyBelowTheHeight) {
  rain_.nextSpawnTime = 1e9;
  add(497, 3, 0);  // reaches exactly 500: stays
  add(498, 3, 0);  // 501: leaves
  add(499, 3, 0);  // 502: leaves, having moved into the place of the one before
  add(0, 3, 0);
  frame();
  ASSERT_EQ(count(), 2);
  EXPECT_EQ(glyph(0).y, 500);
  EXPECT_EQ(glyph(1).y, 3) << "the glyph behind the removed ones moved exactly once";
  ASSERT_EQ(draws_.size(), 4u) << "leaving glyphs are still drawn in their last frame";
  EXPECT_EQ(draws_[2].y, 502);
  frame();
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(glyph(0).y, 6);
}

TEST_F(GlyphRainTest, GlyphsWithoutAccelerationStayAtTheTopAndAccumulate) {
  commands_.randomRange = [](double) { return 0; };  // frame 0, acceleration 0
  for (int f = 1; f <= 50; ++f) {
    // Steps of 101 exceed the spawn interval of 100, so each of the 50 frames spawns a row of 41.
    clock_ = f * 101.0;
    frame();
  }
  EXPECT_EQ(count(), 50 * 41);
  for (int32_t i = 0; i < count(); ++i) ASSERT_EQ(glyph(i).y, -14) << i;
}

}  // namespace
}  // namespace vxl::testing
