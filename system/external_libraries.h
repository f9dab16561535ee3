#pragma once
// The table of libraries loaded for the user program.

#include <string>
#include <vector>

namespace vxl {

// The lower-cased names of the loaded libraries, in load order.
std::vector<std::string> loadedModuleNames();

}  // namespace vxl
