#pragma once
// Turning the doubles that network commands receive into ports and addresses.

#include <cmath>
#include <cstdint>

#include "net/socket_table.h"
#include "platform/sockets.h"
#include "values/number_conversion.h"

namespace vxl::net {

// A port is 0 to 65535; anything else would reach a different port once cut
// to 16 bits, so it fails with "invalid argument" instead.
inline bool portArgument(double value, int32_t& port) {
  port = integerArgument(value);
  if (port >= 0 && port <= 65535) return true;
  setLastError(platform::socket_error::invalidArgument);
  return false;
}

// Addresses arrive signed (192.168.1.2 is negative) or, from arithmetic on
// the octets, unsigned: both give the same 32 bits.
inline uint32_t addressArgument(double value) {
  if (!std::isfinite(value)) return 0;
  double whole = std::trunc(value);
  if (whole <= -2147483648.0) return 0x80000000u;
  if (whole >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(static_cast<int64_t>(whole));
}

}  // namespace vxl::net
