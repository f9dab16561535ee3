// The socket commands over the slot table.

#include <algorithm>
#include <cmath>
#include <string>

#include <vxl/net.h>

#include "net/net_arguments.h"
#include "net/socket_table.h"
#include "platform/sockets.h"
#include "values/number_conversion.h"

namespace vxl {

namespace error = platform::socket_error;

namespace {

// A receive never asks the system for more than this at once: one call
// cannot return more than a socket buffer holds, and a huge maximum would
// otherwise allocate its whole size on every call.
constexpr int32_t kReceiveLimit = 1 << 20;

// Releases a slot whose set-up failed, keeping the error that made it fail.
int32_t abandonSlot(int32_t slot) {
  // The error is saved before the release and set again after it, so the caller sees the set-up
  // failure and not anything from the release.
  int32_t failure = net::lastError();
  net::releaseSlot(slot);
  net::setLastError(failure);
  return -1;
}

}  // namespace

// 1 when the network started and 0 when it did not.
int32_t networkStart() { return net::startNetwork() ? 1 : 0; }

void networkStop() { net::stopNetwork(); }

namespace net {

// Claims a TCP slot, binds it to the port on address 0 and listens with the given backlog.
// Non-blocking mode makes accept return at once when nobody waits. Any failure releases the slot
// and returns -1.
int32_t listenSlot(int32_t port, int backlog) {
  int32_t slot = claimSlot(false);
  if (slot < 0) return -1;
  int socket = usedSlot(slot)->socket;
  if (!platform::bindSocket(socket, 0, port, true) || !platform::listenSocket(socket, backlog) ||
      !platform::setNonBlocking(socket, true)) {
    setLastErrorFromSystem();
    return abandonSlot(slot);
  }
  setSlotAddress(slot, 0, port);
  return slot;
}

}  // namespace net

int32_t listenTcp(double port) {
  int32_t number = 0;
  if (!net::portArgument(port, number)) return -1;
  // The command listens with a backlog of 10, while a hosted session asks for 128.
  return net::listenSlot(number, 10);
}

// Returns -1 for a slot not in use, for a UDP slot (error 0) and when the accept fails. The new
// socket is adopted into its own slot, and peerAddress is written only on success.
int32_t acceptConnection(double slot, int32_t& peerAddress) {
  std::optional<net::SocketSlot> listener = net::usedSlot(integerArgument(slot));
  if (!listener) return -1;
  if (listener->isUdp) {
    net::setLastError(0);
    return -1;
  }
  uint32_t address = 0;
  int port = 0;
  int connection = platform::acceptSocket(listener->socket, address, port);
  if (connection < 0) {
    net::setLastErrorFromSystem();
    return -1;
  }
  int32_t accepted = net::adoptSocket(connection, address, port);
  if (accepted < 0) return -1;
  // The peer keeps the system's memory order: first octet lowest.
  peerAddress = static_cast<int32_t>(__builtin_bswap32(address));
  return accepted;
}

// The overload for a number variable writes the peer only when a connection was accepted.
int32_t acceptConnection(double slot, double& peerAddress) {
  int32_t peer = 0;
  int32_t accepted = acceptConnection(slot, peer);
  if (accepted >= 0) peerAddress = peer;
  return accepted;
}

// Refuses with notInitialised before the host is resolved when the network was not started.
int32_t connectTcp(const TextValue& host, double port) {
  int32_t number = 0;
  if (!net::portArgument(port, number)) return -1;
  if (!net::networkStarted()) {
    net::setLastError(error::notInitialised);
    return -1;
  }
  std::optional<net::SocketAddress> remote = net::resolveHost(host.view(), number);
  if (!remote) return -1;
  return net::connectSlot(*remote, -1);
}

// Port 0 skips the bind, so the system picks the local port. Broadcast is enabled on every UDP
// slot opened here.
int32_t openUdp(double port) {
  int32_t number = 0;
  if (!net::portArgument(port, number)) return -1;
  int32_t slot = net::claimSlot(true);
  if (slot < 0) return -1;
  int socket = net::usedSlot(slot)->socket;
  if ((number != 0 && !platform::bindSocket(socket, 0, number, false)) || !platform::enableBroadcast(socket) ||
      !platform::setNonBlocking(socket, true)) {
    net::setLastErrorFromSystem();
    return abandonSlot(slot);
  }
  net::setSlotAddress(slot, 0, number);
  return slot;
}

// Returns what sendAll gives back, cast to 32 bits.
int32_t sendText(double slot, const TextValue& text) {
  return static_cast<int32_t>(net::sendAll(integerArgument(slot), text.buffer, text.length, nullptr));
}

int32_t sendTextTo(double slot, const TextValue& text, double address, double port) {
  int32_t number = 0;
  if (!net::portArgument(port, number)) return -1;
  net::SocketAddress destination{net::addressArgument(address), number};
  return static_cast<int32_t>(net::sendAll(integerArgument(slot), text.buffer, text.length, &destination));
}

// The maximum is clamped to 0 to 1,048,576 bytes, so a maximum of 5,000,000 reads at most
// 1,048,576. The variable is emptied first, so a failed or empty receive leaves empty text and
// returns the raw result.
int32_t receiveText(double slot, TextValue& variable, double maximum) {
  int32_t wanted = std::clamp(integerArgument(maximum), 0, kReceiveLimit);
  variable.clear();
  variable.reserve(static_cast<uint32_t>(wanted), false);
  variable.length = 0;
  int64_t received = net::receiveSome(integerArgument(slot), variable.buffer, static_cast<size_t>(wanted));
  if (received <= 0) {
    variable.buffer[0] = 0;
    return static_cast<int32_t>(received);
  }
  // The terminator goes right after the received bytes, then recountLength sets the length from
  // the buffer.
  variable.buffer[received] = 0;
  variable.recountLength();
  return static_cast<int32_t>(received);
}

int32_t closeSocket(double slot) { return net::releaseSlot(integerArgument(slot)) ? 1 : 0; }

// Returns -1 when the name cannot be resolved. Port 0 is passed because only the address is used.
int32_t hostToAddress(const TextValue& host) {
  std::optional<net::SocketAddress> resolved = net::resolveHost(host.view(), 0);
  return resolved ? static_cast<int32_t>(resolved->address) : -1;
}

TextValue addressToText(double address) {
  return TextValue(net::formatAddress(net::addressArgument(address)).c_str());
}

TextValue localAddresses() { return TextValue(net::localAddressList('|').c_str()); }

int32_t lastSocketErrorNumber() { return net::lastError(); }

// Gives empty text when the error number has no known message, and otherwise the number, a space
// and the message.
TextValue lastSocketErrorText() {
  int32_t number = net::lastError();
  std::string message = platform::socketErrorText(number);
  if (message.empty()) return TextValue();
  return TextValue((std::to_string(number) + " " + message).c_str());
}

}  // namespace vxl
