#pragma once
// The monotonic clock and sleeping.

#include <cstdint>

namespace vxl::platform {

// Counts per second of the high-resolution counter; false when there is none.
// The counter is CLOCK_MONOTONIC in microseconds (frequency 1e6): the frame
// clock multiplies counts by 1000 in 64 bits, which wraps after 292 years of
// uptime at this rate but after only 107 days with nanoseconds.
bool queryCounterFrequency(int64_t& frequency);
int64_t queryCounter();
// The counter value of a monotonic clock reading.
int64_t counterFromMonotonic(int64_t seconds, int64_t nanoseconds);

// Milliseconds since an arbitrary start, wrapping after 2^32 like a tick count.
uint32_t tickCount();

void sleepMilliseconds(int milliseconds);

// Sleeps for a fraction of a millisecond or more, waking as close after the
// time as the system allows (the calling thread's timer slack is cut to
// 1 ns on first use; the default 50 us slack would be added to every wake).
void sleepPrecisely(double milliseconds);

}  // namespace vxl::platform
