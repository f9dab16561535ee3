// The user program's timer commands, on the frame clock and the frame fields
// that start-up and presentFrame() keep.

#include <vxl/core.h>

#include "core/frame_clock.h"
#include "core/frame_pacing.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "platform/clock.h"
#include "values/number_conversion.h"

namespace vxl {

double sinceStartTimer() { return now() - runtime.timerBase; }

double frameDuration() {
  double duration = runtime.frameTime - runtime.previousFrameTime;
  return duration > 0 ? duration : 1;
}

void sleepMilliseconds(double milliseconds) {
  // A negative count must not turn into an endless sleep.
  int32_t whole = integerArgument(milliseconds);
  if (whole > 0) platform::sleepMilliseconds(whole);
}

void setFrameRate(double framesPerSecond) {
  if (runtime.renderer)
    runtime.renderer->frameInterval = frameIntervalFor(integerArgument(framesPerSecond));
}

}  // namespace vxl
