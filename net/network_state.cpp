/*
 * Keeps the runtime's one network state on the heap. It is created on first use of the session and
 * freed after the session ends and every socket slot is closed.
 */
#include "net/network_state.h"

#include "core/runtime_state.h"
#include "net/socket_table.h"

namespace vxl {

void createNetworkState() {
  if (!runtime.network) runtime.network = new NetworkState();
}

void shutDownNetworkState() {
  if (!runtime.network) return;
  runtime.network->session.end();
  net::stopNetworkCompletely();
  delete runtime.network;
  runtime.network = nullptr;
}

net::NetSession& runtimeSession() {
  createNetworkState();
  return runtime.network->session;
}

}  // namespace vxl
