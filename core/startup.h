#pragma once
// The start-up sequence: error log, frame clock, renderer and window, input,
// display mode, the "Loading..." frame. Returns false, having created nothing
// past the renderer, when the window or its GL context cannot be made.

namespace vxl {

bool startUp(bool show);

}  // namespace vxl
