/*
 * Wraps the POSIX socket calls for IPv4 and translates their errno values and getaddrinfo codes
 * into Winsock numbers through two lookup tables. Calls that can be interrupted are retried on
 * EINTR, sockets are made close-on-exec at creation and sends pass MSG_NOSIGNAL. connectSocket
 * leaves errno holding the failure of the connection itself, so lastSocketErrorNumber can be read
 * after it as after any other call.
 */
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vxl::platform {

namespace {

// Every errno a socket, name or descriptor call can return, with the number
// Winsock gives the same condition. The error text looks the host's message
// up the other way, through the first errno listed for a number.
struct ErrorPair {
  // An errno value; several can share one Winsock number.
  int hostError;
  int32_t number;
};
// Searched front to back in both directions: errno to number stops at that errno's row, number to
// text at the first row with the number, so accessDenied reads as EACCES's message and wouldBlock
// as EAGAIN's. The row {0, 0} maps success to 0.
constexpr ErrorPair kErrorTable[] = {
    {0, 0},
    {ENOMEM, socket_error::notEnoughMemory},
    {EINTR, socket_error::interrupted},
    {EBADF, socket_error::badFile},
    {EACCES, socket_error::accessDenied},
    {EPERM, socket_error::accessDenied},
    {EFAULT, socket_error::badAddress},
    {EINVAL, socket_error::invalidArgument},
    {EMFILE, socket_error::tooManyOpenFiles},
    {ENFILE, socket_error::tooManyOpenFiles},
    {EAGAIN, socket_error::wouldBlock},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, socket_error::wouldBlock},
#endif
    {EINPROGRESS, socket_error::inProgress},
    {EALREADY, socket_error::alreadyInProgress},
    {ENOTSOCK, socket_error::notSocket},
    {EDESTADDRREQ, socket_error::destinationRequired},
    {EMSGSIZE, socket_error::messageTooLong},
    {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},
#if ENOTSUP != EOPNOTSUPP
    {ENOTSUP, 10045},
#endif
    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, socket_error::addressInUse},
    {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},
    {ENETUNREACH, 10051},
    {ENETRESET, 10052},
    {ECONNABORTED, 10053},
    {ECONNRESET, socket_error::connectionReset},
    // Writing to a connection the peer has closed: Winsock reports a reset.
    {EPIPE, socket_error::connectionReset},
    {ENOBUFS, 10055},
    {EISCONN, 10056},
    {ENOTCONN, socket_error::notConnected},
    {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059},
    {ETIMEDOUT, socket_error::timedOut},
    {ECONNREFUSED, socket_error::connectionRefused},
    {ELOOP, 10062},
    {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
    {EUSERS, 10068},
    {EDQUOT, 10069},
    {ESTALE, 10070},
    {EREMOTE, 10071},
    {ECANCELED, 10103},
};

// Name lookup failures have their own numbers on both sides.
struct LookupPair {
  // A getaddrinfo code (EAI_*).
  int lookupError;
  int32_t number;
};
// EAI_NODATA is not defined on every system; where it is, its text is the one shown for noData,
// which EAI_ADDRFAMILY also maps to.
constexpr LookupPair kLookupTable[] = {
    {EAI_NONAME, socket_error::hostNotFound},
    {EAI_AGAIN, socket_error::tryAgain},
    {EAI_FAIL, socket_error::noRecovery},
#ifdef EAI_NODATA
    {EAI_NODATA, socket_error::noData},
#endif
    {EAI_ADDRFAMILY, socket_error::noData},
    {EAI_MEMORY, socket_error::notEnoughMemory},
};

sockaddr_in socketAddress(uint32_t address, int port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  // Host order to network order; the port is cut to 16 bits, so 65537 becomes 1.
  result.sin_port = htons(static_cast<uint16_t>(port));
  result.sin_addr.s_addr = htonl(address);
  return result;
}

}  // namespace

int32_t socketErrorNumber(int hostError) {
  for (const ErrorPair& pair : kErrorTable)
    if (pair.hostError == hostError) return pair.number;
  // Any errno without a row, ENOENT for one, becomes systemCallFailure.
  return socket_error::systemCallFailure;
}

int32_t lastSocketErrorNumber() { return socketErrorNumber(errno); }

std::string socketErrorText(int32_t number) {
  for (const ErrorPair& pair : kErrorTable)
    if (pair.number == number) return std::strerror(pair.hostError);
  for (const LookupPair& pair : kLookupTable)
    if (pair.number == number) return gai_strerror(pair.lookupError);
  // These two numbers have no table row, so their text is fixed here.
  if (number == socket_error::notInitialised) return "Network not started";
  if (number == socket_error::systemCallFailure) return "System call failed";
  return {};
}

bool prepareSockets() {
  constexpr rlim_t kWanted = 4096;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return true;
  // Nothing is changed when the soft limit is already high enough or already equals the hard
  // limit.
  if (limit.rlim_cur >= kWanted || limit.rlim_cur >= limit.rlim_max) return true;
  // Soft 1024 with hard 524288 becomes 4096; soft 1024 with hard 2048 becomes 2048. A failed
  // setrlimit is ignored and true is still returned.
  limit.rlim_cur = limit.rlim_max < kWanted ? limit.rlim_max : kWanted;
  setrlimit(RLIMIT_NOFILE, &limit);
  return true;
}

// SOCK_CLOEXEC sets close-on-exec in the same call, leaving no moment in which a child forked by
// another thread could inherit the socket.
int openTcpSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP); }

int openUdpSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP); }

bool setNonBlocking(int socket, bool nonBlocking) {
  int flags = fcntl(socket, F_GETFL);
  if (flags < 0) return false;
  // Read, change one bit, write back, so the other status flags are kept.
  flags = nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  return fcntl(socket, F_SETFL, flags) == 0;
}

bool enableBroadcast(int socket) {
  int on = 1;
  return setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

bool bindSocket(int socket, uint32_t address, int port, bool reuseAddress) {
  if (reuseAddress) {
    int on = 1;
    // A failing setsockopt is ignored; the bind still runs.
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  sockaddr_in local = socketAddress(address, port);
  return ::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
}

bool listenSocket(int socket, int backlog) { return ::listen(socket, backlog) == 0; }

int acceptSocket(int socket, uint32_t& peerAddress, int& peerPort) {
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  int connection;
  do {
    // The new connection is non-blocking and close-on-exec whatever the listening socket's mode.
    connection = ::accept4(socket, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
  } while (connection < 0 && errno == EINTR);
  if (connection < 0) return -1;
  int on = 1;
  setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // The peer's address and port are written only on success.
  peerAddress = ntohl(peer.sin_addr.s_addr);
  peerPort = ntohs(peer.sin_port);
  return connection;
}

bool connectSocket(int socket, uint32_t address, int port, int timeoutMs) {
  sockaddr_in remote = socketAddress(address, port);
  int flags = fcntl(socket, F_GETFL);
  if (flags < 0) return false;
  // The attempt itself runs non-blocking so that it can be given up in time;
  // the caller's mode is restored afterwards.
  if (!(flags & O_NONBLOCK) && fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
  // errno is saved before later calls can overwrite it.
  int failure = errno;
  // An interrupted connect goes on asynchronously, so EINTR is handled like EINPROGRESS: wait
  // until writable, then read the outcome from SO_ERROR.
  if (!connected && (failure == EINPROGRESS || failure == EINTR)) {
    SocketWait wait = waitForSocket(socket, true, timeoutMs);
    if (wait == SocketWait::ready) {
      int result = 0;
      socklen_t size = sizeof result;
      if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &result, &size) != 0) result = errno;
      connected = result == 0;
      failure = result;
    } else {
      // A poll failure keeps poll's own errno.
      failure = wait == SocketWait::timedOut ? ETIMEDOUT : errno;
    }
  }
  fcntl(socket, F_SETFL, flags);
  // Game traffic is many small texts: each goes out at once.
  if (connected) {
    int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  // errno is set last so the caller sees the connect failure, not anything left by fcntl or
  // setsockopt.
  errno = failure;
  return connected;
}

int64_t sendBytes(int socket, const void* bytes, size_t count) {
  ssize_t sent;
  // MSG_NOSIGNAL turns a write to a closed connection into EPIPE, which maps to connectionReset; a
  // partial count is returned as it is.
  do sent = ::send(socket, bytes, count, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent;
}

int64_t sendBytesTo(int socket, const void* bytes, size_t count, uint32_t address, int port) {
  sockaddr_in remote = socketAddress(address, port);
  ssize_t sent;
  do
    sent = ::sendto(socket, bytes, count, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&remote), sizeof remote);
  while (sent < 0 && errno == EINTR);
  return sent;
}

int64_t receiveBytes(int socket, void* buffer, size_t capacity, bool datagram) {
  ssize_t received;
  // With MSG_TRUNC recv returns the datagram's full length: a 1500-byte datagram into a 1024-byte
  // buffer fills the buffer, returns 1500 and is turned into -1 with EMSGSIZE (messageTooLong).
  do received = ::recv(socket, buffer, capacity, datagram ? MSG_TRUNC : 0);
  while (received < 0 && errno == EINTR);
  if (datagram && received > static_cast<ssize_t>(capacity)) {
    errno = EMSGSIZE;
    return -1;
  }
  return received;
}

bool shutdownSocket(int socket) { return ::shutdown(socket, SHUT_RDWR) == 0; }

bool closeSocket(int socket) {
  // The descriptor is gone even when close reports EINTR: never retried.
  return ::close(socket) == 0 || errno == EINTR;
}

SocketWait waitForSocket(int socket, bool writable, int timeoutMs) {
  pollfd entry{socket, static_cast<short>(writable ? POLLOUT : POLLIN), 0};
  for (;;) {
    // poll reports hang-up and error conditions whatever events were asked for, which is why a
    // closed connection counts as ready.
    int ready = ::poll(&entry, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready > 0) return SocketWait::ready;
    if (ready == 0) return SocketWait::timedOut;
    // On EINTR the wait starts again with the full timeout.
    if (errno != EINTR) return SocketWait::failed;
  }
}

bool waitForAnySocket(const std::vector<int>& sockets, int timeoutMs) {
  std::vector<pollfd> entries;
  entries.reserve(sockets.size());
  for (int socket : sockets) entries.push_back({socket, POLLIN, 0});
  int ready;
  do ready = ::poll(entries.data(), entries.size(), timeoutMs);
  while (ready < 0 && errno == EINTR);
  // An empty list with a timeout only sleeps and then returns false.
  return ready > 0;
}

bool resolveIPv4(const std::string& name, uint32_t& address, int32_t& error) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // The SOCK_STREAM hint keeps one entry per address instead of one per socket type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  int status = getaddrinfo(name.c_str(), nullptr, &hints, &results);
  if (status != 0 || !results) {
    error = socket_error::hostNotFound;
    // A code with no row keeps hostNotFound; EAI_SYSTEM takes its reason from errno.
    if (status == EAI_SYSTEM)
      error = lastSocketErrorNumber();
    else
      for (const LookupPair& pair : kLookupTable)
        if (pair.lookupError == status) error = pair.number;
    if (results) freeaddrinfo(results);
    return false;
  }
  // Only the first result is used; the hints make it an IPv4 address.
  address = ntohl(reinterpret_cast<sockaddr_in*>(results->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(results);
  return true;
}

std::vector<uint32_t> interfaceAddresses() {
  std::vector<uint32_t> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // Entries can lack an address, and non-IPv4 entries are skipped.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!(entry->ifa_flags & IFF_UP)) continue;
    addresses.push_back(ntohl(reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr));
  }
  freeifaddrs(list);
  return addresses;
}

}  // namespace vxl::platform
