#include "platform/clock.h"

#include <time.h>

namespace vxl::platform {

namespace {
bool readMonotonic(timespec& ts) { return clock_gettime(CLOCK_MONOTONIC, &ts) == 0; }
}  // namespace

bool queryCounterFrequency(int64_t& frequency) {
  timespec ts;
  if (!readMonotonic(ts)) return false;
  frequency = 1000000;
  return true;
}

int64_t counterFromMonotonic(int64_t seconds, int64_t nanoseconds) {
  return seconds * 1000000 + nanoseconds / 1000;
}

int64_t queryCounter() {
  timespec ts;
  if (!readMonotonic(ts)) return 0;
  return counterFromMonotonic(ts.tv_sec, ts.tv_nsec);
}

uint32_t tickCount() {
  timespec ts;
  if (!readMonotonic(ts)) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void sleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace vxl::platform
