/*
 * Chooses the frame clock source once and reads it. The source is the high-resolution counter,
 * scaled to milliseconds, when it reports a positive frequency, and the tick count otherwise.
 */
#include "core/frame_clock.h"

#include "core/runtime_state.h"
#include "platform/clock.h"

namespace vxl {

void initTimerSource() {
  runtime.usePerformanceCounter = false;
  int64_t frequency = 0;
  if (platform::queryCounterFrequency(frequency) && frequency > 0) {
    runtime.counterFrequency = static_cast<double>(frequency);
    runtime.usePerformanceCounter = true;
  }
}

double counterToMilliseconds(int64_t count, double frequency) {
  // Example: 3,000,000 counts at 10,000,000 per second give 3,000,000,000 / 10,000,000 = 300 ms.
  uint64_t scaled = static_cast<uint64_t>(count) * 1000u;
  return static_cast<double>(static_cast<int64_t>(scaled)) / frequency;
}

double now() {
  if (runtime.usePerformanceCounter)
    return counterToMilliseconds(platform::queryCounter(), runtime.counterFrequency);
  return static_cast<double>(platform::tickCount());
}

}  // namespace vxl
