#pragma once
// IPv4 sockets on the host system, and the Winsock error numbers that the
// runtime's socket commands report.
//
// Addresses are IPv4 integers with the first octet in the most significant
// byte (a.b.c.d = a << 24 | b << 16 | c << 8 | d); ports are host integers.
// Every socket is close-on-exec, so no child process inherits one, and no
// send raises SIGPIPE: a write to a closed connection is an error result.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vxl::platform {

// The error numbers user programs see. They are Winsock's, whatever the host
// system calls them, so that programs can test for them by value.
namespace socket_error {
constexpr int32_t notEnoughMemory = 8;      // also: no free socket slot
constexpr int32_t interrupted = 10004;
constexpr int32_t badFile = 10009;
constexpr int32_t accessDenied = 10013;
constexpr int32_t badAddress = 10014;
constexpr int32_t invalidArgument = 10022;
constexpr int32_t tooManyOpenFiles = 10024;
constexpr int32_t wouldBlock = 10035;
constexpr int32_t inProgress = 10036;
constexpr int32_t alreadyInProgress = 10037;
constexpr int32_t notSocket = 10038;
constexpr int32_t destinationRequired = 10039;
constexpr int32_t messageTooLong = 10040;
constexpr int32_t addressInUse = 10048;
constexpr int32_t connectionReset = 10054;
constexpr int32_t notConnected = 10057;
constexpr int32_t timedOut = 10060;
constexpr int32_t connectionRefused = 10061;
constexpr int32_t notInitialised = 10093;
constexpr int32_t systemCallFailure = 10107;  // a host error with no Winsock equivalent
constexpr int32_t hostNotFound = 11001;
constexpr int32_t tryAgain = 11002;
constexpr int32_t noRecovery = 11003;
constexpr int32_t noData = 11004;
}  // namespace socket_error

// The Winsock number of a host error number (errno), and of the calling
// thread's errno right now.
int32_t socketErrorNumber(int hostError);
int32_t lastSocketErrorNumber();
// The host's message for a Winsock number; empty when it has none.
std::string socketErrorText(int32_t number);

// Prepares the process for many sockets: the soft limit on open descriptors
// is raised so that every slot of the runtime's table can hold one.
bool prepareSockets();

// A new socket, close-on-exec, or -1 (lastSocketErrorNumber() says why).
int openTcpSocket();
int openUdpSocket();

bool setNonBlocking(int socket, bool nonBlocking);
bool enableBroadcast(int socket);
// Binds to the address and port; a listening socket may rebind a port whose
// last connections are still timing out.
bool bindSocket(int socket, uint32_t address, int port, bool reuseAddress);
bool listenSocket(int socket, int backlog);
// The accepted connection (close-on-exec, non-blocking), or -1.
int acceptSocket(int socket, uint32_t& peerAddress, int& peerPort);
// Connects; timeoutMs < 0 waits as long as the system does. The socket keeps
// the blocking mode it had.
bool connectSocket(int socket, uint32_t address, int port, int timeoutMs);

// Bytes sent or received, or -1 (lastSocketErrorNumber() says why). receive
// on a datagram socket fails with messageTooLong, having filled the buffer,
// when the datagram did not fit.
int64_t sendBytes(int socket, const void* bytes, size_t count);
int64_t sendBytesTo(int socket, const void* bytes, size_t count, uint32_t address, int port);
int64_t receiveBytes(int socket, void* buffer, size_t capacity, bool datagram);

bool shutdownSocket(int socket);
bool closeSocket(int socket);

enum class SocketWait { ready, timedOut, failed };
// Waits until the socket can be read (or written); timeoutMs < 0 waits for
// ever. A closed or failed connection counts as ready.
SocketWait waitForSocket(int socket, bool writable, int timeoutMs);
// Waits until any of the sockets can be read; false when none could within
// the time (or the list is empty and the time has passed).
bool waitForAnySocket(const std::vector<int>& sockets, int timeoutMs);

// The first IPv4 address of a host name or dotted address; false with a
// Winsock number in `error` when it cannot be resolved.
bool resolveIPv4(const std::string& name, uint32_t& address, int32_t& error);
// The IPv4 addresses of this machine's interfaces that are up, in the
// system's order (loopback included).
std::vector<uint32_t> interfaceAddresses();

}  // namespace vxl::platform
