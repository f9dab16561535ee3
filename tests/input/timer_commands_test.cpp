/*
 * Tests the timer and frame commands that work on the global runtime state. frameDuration() uses
 * previousFrameTime and frameTime, sinceStartTimer() measures from timerBase, sleepMilliseconds()
 * must return on degenerate counts, and setFrameRate() writes the frameInterval of the current
 * renderer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <vxl/core.h>

#include "core/frame_clock.h"
#include "core/renderer.h"
#include "core/runtime_state.h"

namespace vxl::testing {
namespace {

TEST(TimerCommands, FrameDurationIsNeverZeroOrNegative) {
  struct Case { double previous, current, duration; };
  // Equal or backward times give 1, while positive gaps are kept exactly, even fractions below one
  // such as 0.25.
  for (Case c : {Case{0, 0, 1}, Case{500, 500, 1}, Case{500, 400, 1}, Case{100, 116.5, 16.5},
                 Case{100, 100.25, 0.25}}) {
    runtime.previousFrameTime = c.previous;
    runtime.frameTime = c.current;
    EXPECT_EQ(frameDuration(), c.duration) << c.previous << " -> " << c.current;
  }
}

TEST(TimerCommands, SinceStartCountsFromTheTimerBase) {
  initTimerSource();
  // Setting the base 1000 ms in the past makes the elapsed time at least 1000; the upper bound
  // only leaves room for a slow machine.
  runtime.timerBase = now() - 1000;
  double elapsed = sinceStartTimer();
  EXPECT_GE(elapsed, 1000);
  EXPECT_LT(elapsed, 1000 + 60'000);
  runtime.timerBase = now();
  EXPECT_LT(sinceStartTimer(), 1000);
}

TEST(TimerCommands, SleepOfNothingOrLessReturns) {
  // A negative or undefined count must not become an endless sleep.
  for (double ms : {0.0, 0.9, -1.0, -1e12, std::nan("")}) sleepMilliseconds(ms);
}

TEST(TimerCommands, FrameRateSetsTheFrameInterval) {
  OpenGLDodureda renderer;
  runtime.renderer = &renderer;
  struct Case { double rate, interval; };
  // A rate of 30.9 is cut to 30, giving 1000/30, and 1000 gives 1. Rates of 0, -5 and 0.5 all give
  // an interval of 2.
  for (Case c : {Case{60, 1000.0 / 60}, Case{30.9, 1000.0 / 30}, Case{1000, 1}, Case{0, 2},
                 Case{-5, 2}, Case{0.5, 2}}) {
    setFrameRate(c.rate);
    EXPECT_DOUBLE_EQ(renderer.frameInterval, c.interval) << c.rate;
  }
  runtime.renderer = nullptr;
  // This call only has to return without touching anything when the renderer is null.
  setFrameRate(60);  // no renderer: nothing to set
}

}  // namespace
}  // namespace vxl::testing
