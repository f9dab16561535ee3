#include "core/frame_pacing.h"

namespace vxl {

double frameIntervalFor(int frameRate) { return frameRate > 0 ? 1000.0 / frameRate : 2.0; }

double waitForFrameSlot(double& nextFrameTime, double frameInterval, const PacingServices& services) {
  const double start = services.now();
  double t;
  for (;;) {
    services.pumpMessages();
    t = services.now();
    if (nextFrameTime < t) break;
    // Sleeping through the last moments would wake too late; spinning
    // through the whole wait would burn a core.
    const double remaining = nextFrameTime - t;
    if (remaining > spinMilliseconds) services.sleep(remaining - spinMilliseconds);
  }

  nextFrameTime += frameInterval;
  if (frameInterval > 0) {
    // Missed slots are skipped, not made up with a burst of short frames.
    while (t > nextFrameTime) nextFrameTime += frameInterval;
  }
  return t - start + 1;
}

}  // namespace vxl
