#pragma once
// Waiting for the next frame slot. The clock, the sleep and the message pump
// are passed in, so that the rules can be exercised with a simulated clock.

#include <functional>

namespace vxl {

struct PacingServices {
  std::function<double()> now;               // milliseconds
  std::function<void(int)> sleep;            // milliseconds
  std::function<void()> pumpMessages;
};

// Pumps messages until the clock has passed `nextFrameTime`, sleeping in one
// piece while 8 ms or more remain and waking 5 ms early; then advances
// `nextFrameTime` by `frameInterval`, skipping slots already past. Returns the
// milliseconds spent plus 1.
double waitForFrameSlot(double& nextFrameTime, double frameInterval, const PacingServices& services);

// 1000 / frameRate, or 2 ms (at most 500 frames per second) for a rate <= 0.
double frameIntervalFor(int frameRate);

}  // namespace vxl
