#pragma once
// The table of eight file channels behind the channel commands.

namespace vxl {

// Shutdown: closes every channel's file.
void closeAllChannels();

}  // namespace vxl
