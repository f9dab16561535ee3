#pragma once
// The program icon shown in the window's title bar and the task bar.

struct SDL_Surface;

namespace vxl::platform {

// A 32 x 32 RGBA picture drawn in code: a green "V" over falling glyph trails
// on black. The caller frees it.
SDL_Surface* createWindowIcon();

}  // namespace vxl::platform
