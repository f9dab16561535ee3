#pragma once
// The frame clock: milliseconds as doubles, from the high-resolution counter
// when the system has one, else from the wrapping 32-bit tick count.

#include <cstdint>

namespace vxl {

// Chooses the clock source once (start-up).
void initTimerSource();

// The current time in milliseconds.
double now();

// A counter reading in milliseconds: count x 1000 in wrapping 64-bit integer
// arithmetic, read as signed, divided by the frequency.
double counterToMilliseconds(int64_t count, double frequency);

}  // namespace vxl
