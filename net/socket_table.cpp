/*
 * Keeps a fixed table of numbered socket slots, a start/stop reference count and the last socket
 * error, and builds connecting, sending, receiving and address lookup on top of them. Claims and
 * frees take tableLock and scan for the lowest slot whose socket is negative. Readers such as
 * usedSlot load the atomic socket and copy the other fields without the lock. claimSlot fails
 * until startNetwork has raised the count, and the stop that brings the count to zero closes every
 * slot. A separately locked override can replace the interface addresses that localAddressList
 * would otherwise get from the platform.
 */
#include "net/socket_table.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/sockets.h"

namespace vxl::net {

namespace {

namespace error = platform::socket_error;

// The socket field is atomic so that a slot claimed on one thread is seen
// whole on another: the other fields are written before it.
struct SlotRecord {
  // -1 marks a free slot; any value of 0 or more is an open handle, and the record is then in use.
  std::atomic<int> socket{-1};
  uint32_t address = 0;
  int port = 0;
  bool isUdp = false;
};

std::array<SlotRecord, kSlotCount> slots;
std::mutex tableLock;  // claims, frees and the reference count
// Counts startNetwork calls not yet matched by a stop; it is read and written only under
// tableLock.
int startCount = 0;
// Shared by all threads rather than kept per thread, so a later failure on any thread overwrites
// it.
std::atomic<int32_t> lastSocketError{0};

std::mutex overrideLock;
// nullopt means the platform's real interface addresses are used.
std::optional<std::vector<uint32_t>> addressOverride;

void closeEverySlotLocked() {
  for (SlotRecord& record : slots) {
    // Taking the handle with exchange marks the slot free before the socket is closed.
    int socket = record.socket.exchange(-1);
    if (socket < 0) continue;
    // UDP sockets have no connection to shut down, so only TCP slots are shut down before closing.
    if (!record.isUdp) platform::shutdownSocket(socket);
    platform::closeSocket(socket);
  }
}

}  // namespace

int32_t lastError() { return lastSocketError.load(); }
void setLastError(int32_t number) { lastSocketError.store(number); }
void setLastErrorFromSystem() { setLastError(platform::lastSocketErrorNumber()); }

bool startNetwork() {
  std::lock_guard<std::mutex> guard(tableLock);
  if (startCount == 0) {
    // When preparing fails the count stays 0, so later claims keep failing with notInitialised.
    if (!platform::prepareSockets()) return false;
    // Slots left over from before a complete stop are gone already.
    closeEverySlotLocked();
  }
  ++startCount;
  return true;
}

void stopNetwork() {
  std::lock_guard<std::mutex> guard(tableLock);
  // An unmatched stop never pushes the count below 0, but with the count already 0 it still closes
  // every slot.
  if (startCount > 0) --startCount;
  if (startCount == 0) closeEverySlotLocked();
}

void stopNetworkCompletely() {
  std::lock_guard<std::mutex> guard(tableLock);
  startCount = 0;
  closeEverySlotLocked();
}

bool networkStarted() {
  std::lock_guard<std::mutex> guard(tableLock);
  return startCount > 0;
}

std::optional<SocketSlot> usedSlot(int32_t slot) {
  // A negative or too-large number is treated like a free slot, so it fails the same way without
  // indexing outside the array.
  int socket = slot < 0 || slot >= kSlotCount ? -1 : slots[slot].socket.load();
  if (socket < 0) {
    setLastError(error::notSocket);
    return std::nullopt;
  }
  const SlotRecord& record = slots[slot];
  // The other fields are copied after the socket load, without the lock; claims write them before
  // storing the socket.
  return SocketSlot{socket, record.address, record.port, record.isUdp};
}

// No bounds check and no lock: callers pass a slot they hold, as connectSlot does with the slot it
// has just claimed.
void setSlotAddress(int32_t slot, uint32_t address, int port) {
  slots[slot].address = address;
  slots[slot].port = port;
}

int32_t claimSlot(bool udp) {
  std::lock_guard<std::mutex> guard(tableLock);
  if (startCount == 0) {
    setLastError(error::notInitialised);
    return -1;
  }
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    SlotRecord& record = slots[slot];
    // Slots are scanned from 0, so the lowest free one is taken; with slots 0 and 2 in use, the
    // next claim gets 1.
    if (record.socket.load() >= 0) continue;
    int socket = udp ? platform::openUdpSocket() : platform::openTcpSocket();
    // The scan stops at the first free slot, so a failed open ends the claim with the system error
    // instead of trying later slots.
    if (socket < 0) {
      setLastErrorFromSystem();
      return -1;
    }
    record.address = 0;
    record.port = 0;
    record.isUdp = udp;
    // Stored after the other fields, so a reader on another thread never sees the slot in use with
    // the previous owner's address.
    record.socket.store(socket);
    return slot;
  }
  // Reached only when all kSlotCount slots are in use.
  setLastError(error::notEnoughMemory);
  return -1;
}

// Unlike claimSlot, this does not check the start count.
int32_t adoptSocket(int socket, uint32_t address, int port) {
  {
    std::lock_guard<std::mutex> guard(tableLock);
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
      SlotRecord& record = slots[slot];
      if (record.socket.load() >= 0) continue;
      record.address = address;
      record.port = port;
      record.isUdp = false;
      record.socket.store(socket);
      return slot;
    }
  }
  // The lock is already released here, so the shutdown and close calls run without holding it.
  platform::shutdownSocket(socket);
  platform::closeSocket(socket);
  setLastError(error::notEnoughMemory);
  return -1;
}

bool releaseSlot(int32_t slot) {
  int socket;
  bool udp;
  {
    std::lock_guard<std::mutex> guard(tableLock);
    if (slot < 0 || slot >= kSlotCount || slots[slot].socket.load() < 0) {
      setLastError(error::notSocket);
      return false;
    }
    udp = slots[slot].isUdp;
    // The slot is freed under the lock, but the close runs after the lock is released, so a slow
    // close does not hold up other claims.
    socket = slots[slot].socket.exchange(-1);
  }
  if (!udp) platform::shutdownSocket(socket);
  if (platform::closeSocket(socket)) return true;
  setLastErrorFromSystem();
  return false;
}

int32_t connectSlot(const SocketAddress& remote, int timeoutMs) {
  int32_t slot = claimSlot(false);
  if (slot < 0) return -1;
  int socket = slots[slot].socket.load();
  if (!platform::connectSocket(socket, remote.address, remote.port, timeoutMs) ||
      !platform::setNonBlocking(socket, true)) {
    setLastErrorFromSystem();
    // releaseSlot may overwrite the last error if its own close fails, so the connect failure is
    // saved and then restored.
    int32_t failure = lastError();
    releaseSlot(slot);
    setLastError(failure);
    return -1;
  }
  setSlotAddress(slot, remote.address, remote.port);
  return slot;
}

int64_t sendAll(int32_t slot, const char* bytes, int64_t count, const SocketAddress* destination, int timeoutMs) {
  std::optional<SocketSlot> record = usedSlot(slot);
  if (!record) return -1;
  // A destination whose address and port are both 0 counts as no destination.
  if (record->isUdp && (!destination || (destination->address == 0 && destination->port == 0))) {
    setLastError(error::destinationRequired);
    return -1;
  }
  // Zero or negative counts send nothing and report 0, but only after the slot and destination
  // checks have passed.
  if (count <= 0) return 0;
  int64_t done = 0;
  while (done < count) {
    size_t left = static_cast<size_t>(count - done);
    int64_t sent = record->isUdp
                       ? platform::sendBytesTo(record->socket, bytes + done, left, destination->address, destination->port)
                       : platform::sendBytes(record->socket, bytes + done, left);
    // A partial send only moves the offset forward: if 600 of 1000 bytes are accepted, the next
    // call sends 400 bytes from bytes + 600.
    if (sent >= 0) {
      done += sent;
      continue;
    }
    int32_t failure = platform::lastSocketErrorNumber();
    setLastError(failure);
    // Only wouldBlock leads to a wait. Any other error ends the send with -1, even if some bytes
    // already went out.
    if (failure != error::wouldBlock) return -1;
    // The socket's buffer is full: wait until the peer has taken some.
    platform::SocketWait wait = platform::waitForSocket(record->socket, true, timeoutMs);
    // timeoutMs bounds each wait separately, so the whole send can take longer than that.
    if (wait == platform::SocketWait::timedOut) {
      setLastError(error::timedOut);
      return -1;
    }
    if (wait == platform::SocketWait::failed) {
      setLastErrorFromSystem();
      return -1;
    }
  }
  return done;
}

int64_t receiveSome(int32_t slot, char* buffer, size_t capacity) {
  std::optional<SocketSlot> record = usedSlot(slot);
  if (!record) return -1;
  int64_t received = platform::receiveBytes(record->socket, buffer, capacity, record->isUdp);
  if (received >= 0) return received;
  int32_t failure = platform::lastSocketErrorNumber();
  setLastError(failure);
  // A reset connection is reported as 0, like a peer that closed, while the last error still holds
  // connectionReset.
  if (failure == error::connectionReset) return 0;
  // -2 lets a non-blocking caller tell "nothing waiting" apart from the -1 of a real error.
  if (failure == error::wouldBlock) return -2;
  return -1;
}

std::string formatAddress(uint32_t address) {
  char text[16];
  // The first octet comes from the most significant byte, so 0xC0A80001 gives 192.168.0.1.
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 255),
                static_cast<int>((address >> 8) & 255), static_cast<int>(address & 255));
  return text;
}

void overrideInterfaceAddresses(std::optional<std::vector<uint32_t>> addresses) {
  std::lock_guard<std::mutex> guard(overrideLock);
  addressOverride = std::move(addresses);
}

std::string localAddressList(char separator) {
  std::optional<std::vector<uint32_t>> overridden;
  {
    std::lock_guard<std::mutex> guard(overrideLock);
    // The override is copied under its lock, so the platform query and the formatting run without
    // holding it.
    overridden = addressOverride;
  }
  std::vector<uint32_t> addresses = overridden ? *overridden : platform::interfaceAddresses();
  std::string list;
  for (uint32_t address : addresses) {
    std::string text = formatAddress(address);
    if (text.starts_with("127.")) continue;
    // The +1 counts the separator. The first address that would bring the text to 2,047 bytes or
    // more ends the list, and later addresses are dropped.
    if (list.size() + text.size() + 1 >= 2047) break;
    list += text;
    list += separator;
  }
  // Drops the trailing separator; an empty list stays empty.
  if (!list.empty()) list.pop_back();
  return list;
}

std::optional<SocketAddress> resolveHost(std::string_view name, int port) {
  uint32_t address = 0;
  int32_t failure = 0;
  if (name.empty()) {
    std::string list = localAddressList('\n');
    std::string first = list.substr(0, list.find('\n'));
    if (first.empty() || !platform::resolveIPv4(first, address, failure)) address = 0x7F000001;
    return SocketAddress{address, port};
  }
  if (!platform::resolveIPv4(std::string(name), address, failure)) {
    // Only a named host that fails to resolve sets the last error, to the resolver's number.
    setLastError(failure);
    return std::nullopt;
  }
  return SocketAddress{address, port};
}

}  // namespace vxl::net
