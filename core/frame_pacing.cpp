#include "core/frame_pacing.h"

namespace vxl {

double frameIntervalFor(int frameRate) { return frameRate > 0 ? 1000.0 / frameRate : 2.0; }

double waitForFrameSlot(double& nextFrameTime, double frameInterval, const PacingServices& services) {
  const double start = services.now();
  double t;
  do {
    services.pumpMessages();
    t = services.now();
    if (nextFrameTime > t + 5) {
      int remaining = static_cast<int>(nextFrameTime - t);
      if (remaining > 7) {
        // Sleep is coarse: wake 5 ms early and pump until the slot arrives.
        services.sleep(remaining - 5);
        t += remaining - 5;
      }
    }
  } while (nextFrameTime >= t);

  nextFrameTime += frameInterval;
  if (frameInterval > 0) {
    // Missed slots are skipped, not made up with a burst of short frames.
    while (t > nextFrameTime) nextFrameTime += frameInterval;
  }
  return t - start + 1;
}

}  // namespace vxl
