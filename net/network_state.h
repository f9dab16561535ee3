#pragma once
// The network's part of the runtime state: created at start-up, shut down
// with the runtime, when every socket the program left open is closed.

namespace vxl {

struct NetworkState {};

// Creates runtime.network.
void createNetworkState();
// Closes every socket slot, whatever the start count, and frees
// runtime.network; nothing happens when it does not exist.
void shutDownNetworkState();

}  // namespace vxl
