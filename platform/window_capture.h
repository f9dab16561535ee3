#pragma once
// The window's client area as the window system shows it (the front buffer
// of a double-buffered window), for drivers that cannot read their front
// buffer back through OpenGL.

#include <cstdint>
#include <vector>

namespace vxl::platform {

// Fills `bgr` with width x height pixels, 3 bytes each (blue, green, red),
// bottom row first, no row padding. False when the window system cannot
// provide them (not X11, the window not viewable, another depth); `bgr` is
// then unspecified.
bool readWindowPixels(void* window, int width, int height, std::vector<uint8_t>& bgr);

}  // namespace vxl::platform
