#pragma once
// The table of 1,024 numbered sockets shared by the socket commands, HTTP GET
// and network sessions, the start/stop reference count and the last socket
// error. Slots are claimed and freed under one lock, so the session thread
// and the main thread never get the same slot; using a slot is not locked.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxl::net {

constexpr int32_t kSlotCount = 1024;

struct SocketSlot {
  int socket = -1;       // -1 when the slot is free
  uint32_t address = 0;  // bound address, connected peer or UDP default destination
  int port = 0;
  bool isUdp = false;
};

struct SocketAddress {
  uint32_t address = 0;  // first octet in the most significant byte
  int port = 0;
};

// The last socket error, a Winsock number (8 when no slot was free).
int32_t lastError();
void setLastError(int32_t number);
// Stores the Winsock number of the calling thread's host error.
void setLastErrorFromSystem();

// The reference-counted start: the first start prepares the host and marks
// every slot free; the stop that brings the count to 0 closes every slot.
bool startNetwork();
void stopNetwork();
// Closes every slot and drops the count to 0, whatever it was.
void stopNetworkCompletely();
bool networkStarted();

// A copy of the slot's record when the number names a slot in use;
// otherwise nullopt and the last error becomes "not a socket".
std::optional<SocketSlot> usedSlot(int32_t slot);
// Records the bound address, the peer or the UDP default destination.
void setSlotAddress(int32_t slot, uint32_t address, int port);

// Opens a socket of the kind in the lowest free slot: the slot number, or -1
// (error 8 when every slot is in use, 10093 before the network is started).
int32_t claimSlot(bool udp);
// Puts an accepted TCP connection into the lowest free slot; without one it
// is closed and the result is -1 with error 8.
int32_t adoptSocket(int socket, uint32_t address, int port);
// Frees the slot; a TCP connection is shut down both ways first. True when
// the socket closed cleanly.
bool releaseSlot(int32_t slot);

// A TCP slot listening on the port of every local address, non-blocking;
// -1 on failure.
int32_t listenSlot(int32_t port, int backlog);

// A TCP slot connected to the address (waiting at most timeoutMs, < 0 as
// long as the system does), non-blocking once connected; -1 on failure.
int32_t connectSlot(const SocketAddress& remote, int timeoutMs);

// Sends every byte, waiting while the socket cannot take more. UDP slots
// need a destination whose address or port is not 0. The byte count, 0 for
// n <= 0, or -1; timeoutMs bounds each wait (< 0: no bound).
int64_t sendAll(int32_t slot, const char* bytes, int64_t count, const SocketAddress* destination,
                int timeoutMs = -1);

// At most `capacity` bytes: the count, 0 when the peer closed or reset the
// connection, -2 when nothing is waiting, -1 on another error.
int64_t receiveSome(int32_t slot, char* buffer, size_t capacity);

// The host's address with the port. An empty name means this machine: its
// first non-loopback address, else 127.0.0.1.
std::optional<SocketAddress> resolveHost(std::string_view name, int port);

// This machine's IPv4 addresses without those starting with "127.", joined
// with the separator while the text stays below 2,047 bytes.
std::string localAddressList(char separator);

std::string formatAddress(uint32_t address);

// Replaces the machine's interface addresses, for tests that must not send
// to anything but loopback; nullopt returns to the real ones.
void overrideInterfaceAddresses(std::optional<std::vector<uint32_t>> addresses);

}  // namespace vxl::net
