#pragma once
// Waiting for the next frame slot. The clock, the sleep and the message pump
// are passed in, so that the rules can be exercised with a simulated clock.

#include <functional>

namespace vxl {

struct PacingServices {
  std::function<double()> now;           // milliseconds
  std::function<void(double)> sleep;     // milliseconds, fractions included
  std::function<void()> pumpMessages;
};

// How long before the frame slot the sleep ends; the rest of the wait pumps
// messages on the clock. A precise sleep (1 ns timer slack) wakes 0.05 to
// 0.08 ms late at the median and 0.05 to 0.13 ms at the 90th percentile for
// sleeps of 1 to 15 ms on the development machine (the default 50 us slack
// adds to that), so 0.3 ms covers nearly every wake with room to spare while
// the spin costs well under a millisecond of processor time a frame.
constexpr double spinMilliseconds = 0.3;

// Pumps messages until the clock has passed `nextFrameTime`, sleeping in one
// piece until `spinMilliseconds` before it; then advances `nextFrameTime` by
// `frameInterval`, skipping slots already past. Returns the milliseconds
// spent plus 1.
double waitForFrameSlot(double& nextFrameTime, double frameInterval, const PacingServices& services);

// 1000 / frameRate, or 2 ms (at most 500 frames per second) for a rate <= 0.
double frameIntervalFor(int frameRate);

}  // namespace vxl
