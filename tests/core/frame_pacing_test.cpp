// Frame pacing and the frame clock, on a simulated clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/frame_clock.h"
#include "core/frame_pacing.h"
#include "core/runtime_state.h"
#include "platform/clock.h"

namespace {

using vxl::PacingServices;

// Every clock read costs `readCost` ms; a sleep lasts `sleepShare` of what
// was asked plus `oversleep`.
struct SimulatedClock {
  double time = 0;
  double readCost = 0.25;
  double oversleep = 0;
  double sleepShare = 1;
  std::vector<double> sleeps;
  int pumps = 0;

  PacingServices services() {
    return PacingServices{[this] { return time += readCost; },
                          [this](double ms) {
                            sleeps.push_back(ms);
                            time += ms * sleepShare + oversleep;
                          },
                          [this] { ++pumps; }};
  }
};

struct SleepCase {
  double remaining;            // from the wait's first clock reading to the slot
  std::vector<double> sleeps;  // the sleeps asked for
};

class FirstSleepTest : public ::testing::TestWithParam<SleepCase> {};

TEST_P(FirstSleepTest, SleepsInOnePieceUntilShortlyBeforeTheSlot) {
  SimulatedClock clock;  // readings at 0.25 (start), 0.5 (first in the loop), ...
  double next = 0.5 + GetParam().remaining;
  const double spent = vxl::waitForFrameSlot(next, 10, clock.services());
  ASSERT_EQ(clock.sleeps.size(), GetParam().sleeps.size());
  for (size_t i = 0; i < clock.sleeps.size(); ++i) EXPECT_DOUBLE_EQ(clock.sleeps[i], GetParam().sleeps[i]);
  EXPECT_GT(clock.pumps, 0);
  EXPECT_GT(clock.time, next - 10);  // not before the slot
  EXPECT_DOUBLE_EQ(spent, clock.time - 0.25 + 1);
}

constexpr double spin = vxl::spinMilliseconds;
INSTANTIATE_TEST_SUITE_P(Remaining, FirstSleepTest,
                         ::testing::Values(SleepCase{-3, {}}, SleepCase{spin - 0.01, {}}, SleepCase{spin + 0.5, {0.5}},
                                           SleepCase{8, {8 - spin}}, SleepCase{16.7, {16.7 - spin}}));

TEST(FramePacing, SpinsThroughTheLastFractionOfAMillisecond) {
  SimulatedClock clock;
  clock.readCost = 0.01;
  double next = 0.02 + spin - 0.01;  // too little left to sleep
  vxl::waitForFrameSlot(next, 16, clock.services());
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_GT(clock.pumps, 10);  // messages are pumped all the while
  EXPECT_GT(clock.time, 0.01 + spin);
  EXPECT_LT(clock.time, 0.04 + spin);
}

TEST(FramePacing, WakesEarlyAndFinishesAfterTheSlotDespiteOversleeping) {
  SimulatedClock clock;
  clock.oversleep = 0.3;  // the system sleeps longer than asked
  double next = 30;
  vxl::waitForFrameSlot(next, 16, clock.services());
  ASSERT_FALSE(clock.sleeps.empty());
  EXPECT_DOUBLE_EQ(clock.sleeps.front(), 29.5 - spin);
  EXPECT_GT(clock.time, 30);
  EXPECT_LT(clock.time, 30.6);
}

TEST(FramePacing, AWakeFarTooEarlySleepsAgain) {
  SimulatedClock clock;
  clock.sleepShare = 0.5;  // woken long before the time
  double next = 20;
  vxl::waitForFrameSlot(next, 16, clock.services());
  EXPECT_GE(clock.sleeps.size(), 2u);
  EXPECT_GT(clock.time, 20);
}

TEST(FramePacing, MissedSlotsAreSkippedNotMadeUp) {
  SimulatedClock clock;
  clock.time = 100;  // the frame took far longer than its interval
  double next = 10;
  vxl::waitForFrameSlot(next, 16, clock.services());
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_DOUBLE_EQ(next, 106);  // the first slot after now, not 26
  // So the next frame waits for its slot instead of following at once.
  const double before = clock.time;
  vxl::waitForFrameSlot(next, 16, clock.services());
  EXPECT_GT(clock.time, 106);
  EXPECT_GT(clock.time - before, 5);
}

struct RateCase {
  int frameRate;
  double interval;
};

class FrameRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameRateTest, ConsecutiveFramesAreOneIntervalApart) {
  const double interval = vxl::frameIntervalFor(GetParam().frameRate);
  EXPECT_DOUBLE_EQ(interval, GetParam().interval);
  SimulatedClock clock;
  clock.readCost = 0.01;
  double next = 0;
  vxl::waitForFrameSlot(next, interval, clock.services());
  const double first = clock.time;
  for (int frame = 0; frame < 100; ++frame) vxl::waitForFrameSlot(next, interval, clock.services());
  EXPECT_NEAR((clock.time - first) / 100, interval, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameRateTest,
                         ::testing::Values(RateCase{60, 1000.0 / 60}, RateCase{1, 1000}, RateCase{0, 2},
                                           RateCase{-30, 2}));

TEST(FrameClock, CounterReadingsScaleToMillisecondsAndWrapLikeTheCounter) {
  EXPECT_DOUBLE_EQ(vxl::counterToMilliseconds(2'500'000'000, 1e9), 2500.0);
  EXPECT_DOUBLE_EQ(vxl::counterToMilliseconds(3'579'545, 3'579'545.0), 1000.0);
  // count x 1000 overflows 64 bits: the product wraps and reads as negative.
  const int64_t big = std::numeric_limits<int64_t>::max() / 1000 + 1;
  const double wrapped = static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(big) * 1000u)) / 1e9;
  EXPECT_DOUBLE_EQ(vxl::counterToMilliseconds(big, 1e9), wrapped);
  EXPECT_LT(vxl::counterToMilliseconds(big, 1e9), 0);
}

// A nanosecond counter times 1000 wraps 64 bits after 2^63 / 1e12 seconds
// (106.75 days of uptime): the clock then jumped to -9.2e9 ms and the frame
// wait spun for months. The counter's readings on both sides of that point,
// and centuries later, must still read as the uptime in milliseconds.
TEST(FrameClock, ReadingsStayTrueLongPastTheNanosecondWrapPoint) {
  int64_t frequency = 0;
  ASSERT_TRUE(vxl::platform::queryCounterFrequency(frequency));
  const int64_t oldWrapSeconds = std::numeric_limits<int64_t>::max() / 1'000'000'000'000;  // 9,223,372 s
  struct Reading { int64_t seconds, nanoseconds; };
  const Reading readings[] = {
      {oldWrapSeconds - 1, 999'999'000}, {oldWrapSeconds, 0}, {oldWrapSeconds, 854'775'807},
      {oldWrapSeconds + 1, 0}, {oldWrapSeconds * 2, 500'000'000},
      {int64_t{250} * 365 * 86'400, 250'000'000},  // two and a half centuries of uptime
  };
  double previous = 0;
  for (const Reading& r : readings) {
    const double ms = vxl::counterToMilliseconds(vxl::platform::counterFromMonotonic(r.seconds, r.nanoseconds),
                                                 static_cast<double>(frequency));
    const double expected = static_cast<double>(r.seconds) * 1000 + static_cast<double>(r.nanoseconds) / 1e6;
    EXPECT_NEAR(ms, expected, 0.01) << r.seconds << " s";  // microsecond steps
    EXPECT_GT(ms, previous) << r.seconds << " s";
    previous = ms;
  }
}

TEST(FrameClock, UsesTheMonotonicCounterOrFallsBackToTheTickCount) {
  vxl::initTimerSource();
  ASSERT_TRUE(vxl::runtime.usePerformanceCounter);
  EXPECT_DOUBLE_EQ(vxl::runtime.counterFrequency, 1e6);
  const double a = vxl::now(), b = vxl::now();
  EXPECT_LE(a, b);

  vxl::runtime.usePerformanceCounter = false;
  const double tick = vxl::now();
  EXPECT_EQ(tick, static_cast<double>(static_cast<uint32_t>(tick)));  // whole milliseconds, 32 bits
  EXPECT_NEAR(tick, static_cast<double>(static_cast<uint32_t>(a)), 1000.0);
  vxl::initTimerSource();
}

}  // namespace
