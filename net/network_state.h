#pragma once
// The network's part of the runtime state: the session, created at start-up
// and ended with the runtime, when every socket the program left open is
// closed as well.

#include "net/net_session.h"

namespace vxl {

struct NetworkState {
  net::NetSession session;
};

// Creates runtime.network.
void createNetworkState();
// Ends the session, closes every socket slot whatever the start count, and
// frees runtime.network; nothing happens when it does not exist.
void shutDownNetworkState();
// The session of runtime.network, created on first use.
net::NetSession& runtimeSession();

}  // namespace vxl
