/*
 * Every query reads CLOCK_MONOTONIC: a microsecond counter, a 32-bit millisecond tick, a relative
 * sleep and a sleep to an absolute deadline. queryCounter and counterFromMonotonic share one
 * conversion, so a live reading and a converted timespec agree.
 */
#include "platform/clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cmath>

namespace vxl::platform {

namespace {
bool readMonotonic(timespec& ts) { return clock_gettime(CLOCK_MONOTONIC, &ts) == 0; }
}  // namespace

// The clock is read once only to show that it works. The frequency is fixed because
// counterFromMonotonic always yields microseconds.
bool queryCounterFrequency(int64_t& frequency) {
  timespec ts;
  if (!readMonotonic(ts)) return false;
  frequency = 1000000;
  return true;
}

int64_t counterFromMonotonic(int64_t seconds, int64_t nanoseconds) {
  // Nanoseconds are truncated: 2 s and 1999 ns give 2000001.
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
  // The seconds are widened to 64 bits before scaling so the multiply cannot overflow. The cast
  // back to 32 bits keeps only the low bits, which gives the wrap after 2^32 ms.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void sleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the time left back into ts, so a sleep retried after a signal continues with
  // the remainder instead of starting over.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void sleepPrecisely(double milliseconds) {
  if (!(milliseconds > 0)) return;
  // Timer slack belongs to each thread, so the flag is per thread too, and each calling thread
  // makes the prctl call once.
  thread_local bool slackCut = false;
  if (!slackCut) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    slackCut = true;
  }
  timespec deadline;
  if (!readMonotonic(deadline)) return;
  // Beyond a day the wait is cut; the frame loop never asks for that much.
  const double nanoseconds = std::fmin(milliseconds, 86400e3) * 1e6;
  const long long whole = static_cast<long long>(nanoseconds);
  deadline.tv_sec += static_cast<time_t>(whole / 1000000000);
  deadline.tv_nsec += static_cast<long>(whole % 1000000000);
  // As a carry example, adding 1.5 ms to a tv_nsec of 999,000,000 gives 1,000,500,000. That
  // becomes one more second and 500,000 ns.
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_nsec -= 1000000000;
    ++deadline.tv_sec;
  }
  // An absolute deadline: a signal that interrupts the sleep does not
  // lengthen it.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace vxl::platform
