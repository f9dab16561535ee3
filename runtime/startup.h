#pragma once
// The start-up sequence: error log, frame clock, renderer and window, input,
// display mode, the "Loading..." frame. Returns false, having created nothing
// past the renderer, when the window or its GL context cannot be made.

#include <string>

namespace vxl {

bool startUp(bool show);

// The folder of the program file, ending in "/" (empty when unknown).
std::string programFolder();

}  // namespace vxl
