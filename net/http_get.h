#pragma once
// HTTP GET over the socket slots.

#include <optional>
#include <string_view>

#include "net/socket_table.h"

namespace vxl::net {

// The server's address with the fetch's port (0 means 80); nullopt when the
// name does not resolve or the port is out of range.
std::optional<SocketAddress> resolveHttpServer(std::string_view server, double port);

}  // namespace vxl::net
