#pragma once
// What the X server shows in a window: the picture a swap has presented.

#include <cstdint>
#include <vector>

namespace vxl::test {

// The top-left w x h pixels of X window `window` as RGBA rows from the top;
// false when there is no display or the window cannot be read.
bool captureWindow(unsigned long window, int w, int h, std::vector<uint8_t>& rgba);

}  // namespace vxl::test
