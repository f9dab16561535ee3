#pragma once
// Turning the doubles that commands receive into the integers they mean.

#include <cstdint>

namespace vxl {

// Integer parameters arrive as doubles: truncated toward zero, saturated to
// the 32-bit range, NaN read as 0 (a plain cast would be undefined there).
int32_t integerArgument(double value);

}  // namespace vxl
