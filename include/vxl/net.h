#pragma once
// Network: numbered sockets (TCP servers and clients, UDP with broadcast),
// host names and addresses, the last socket error, and HTTP GET.
//
// Sockets live in 1,024 slots numbered 0 to 1023; every command that opens
// one takes the lowest free slot. Sockets are non-blocking once set up: sends
// wait until every byte is out, receives return at once. The socket commands
// work between networkStart and the networkStop that balances it; the last
// stop closes every slot.
//
// IPv4 addresses are integers with the first octet in the most significant
// byte (a.b.c.d = a * 16777216 + b * 65536 + c * 256 + d, negative from
// 128.0.0.0 up), except the peer address reported by acceptConnection, which
// has the first octet in the least significant byte. Integer parameters
// arrive as doubles and are truncated toward zero.
//
// No command raises a runtime error. Failures return -1 (0 for the yes/no
// results, empty text) and leave an error number for lastSocketErrorNumber:
// 10035 would block, 10054 connection reset, 10038 not a socket (a slot
// number outside 0..1023 or naming a free slot), 10093 network not started,
// 10060 timed out, 11001 host not found, 8 no free slot, and the other
// Winsock numbers for what the system reports.

#include <cstdint>

#include <vxl/text_value.h>

namespace vxl {

// 1 (the first call prepares the sockets; later calls only count), or 0.
int32_t networkStart();
// Counts down; the call that reaches 0 closes every slot.
void networkStop();

// A TCP socket listening on the port of every local address (backlog 10).
// The slot number, or -1.
int32_t listenTcp(double port);
// The next waiting connection in a new slot, or -1 at once when none waits
// (error 10035) or the slot is UDP (error 0). The peer's address is stored
// with its first octet in the least significant byte.
int32_t acceptConnection(double slot, int32_t& peerAddress);
int32_t acceptConnection(double slot, double& peerAddress);
// Connects to the host and port, waiting for the connection. An empty host
// name means this machine. The slot number, or -1.
int32_t connectTcp(const TextValue& host, double port);
// A UDP socket bound to the port (not bound for port 0), broadcast enabled.
int32_t openUdp(double port);

// Sends every byte of the text (NUL bytes included): the byte count, 0 for
// an empty text, or -1. sendText on a UDP slot fails (error 10039): UDP
// needs sendTextTo with an address or a port that is not 0.
int32_t sendText(double slot, const TextValue& text);
int32_t sendTextTo(double slot, const TextValue& text, double address, double port);
// The variable becomes empty, then receives at most `maximum` bytes and ends
// at the first NUL received. The byte count, 0 when the peer closed or reset
// the connection, -2 when nothing is waiting, -1 on another error.
int32_t receiveText(double slot, TextValue& variable, double maximum);
// Frees the slot; a TCP connection is shut down both ways and closed, a UDP
// socket closed. 1 when the socket closed cleanly, else 0.
int32_t closeSocket(double slot);

// The address of a host name or dotted address, or -1. An empty name means
// this machine.
int32_t hostToAddress(const TextValue& host);
// "a.b.c.d"
TextValue addressToText(double address);
// This machine's IPv4 addresses except those starting with "127.", joined
// with "|"; empty when it has none.
TextValue localAddresses();
int32_t lastSocketErrorNumber();
// "<number> <the system's message for it>", or empty when there is none.
TextValue lastSocketErrorText();

// ---- HTTP GET ----
//
// An HTTP/1.0 GET of the path from the server (port 0 means 80). The headers
// are skipped up to the first empty line; the body is everything after it
// until the server closes the connection. No redirects, status check or
// chunked decoding. A fetch that waits longer than the time-out without
// receiving a byte ends as a receive error (error 10060).

// Stores the body in the file: 1 when the server closed the connection
// after the transfer, else 0. The body is written beside the file and takes
// its name only on success, so a failed fetch leaves any earlier file as it
// was. "mem://" names give 0 without connecting.
int32_t fetchToFile(const TextValue& server, const TextValue& path, double port, const TextValue& fileName);
// At most `maximum` bytes of the body. The body arrives in pieces of at
// most 1,023 bytes; a piece that does not fit into the room left is dropped
// whole, a later smaller one may still fit. The text ends at the first NUL.
TextValue fetchToText(const TextValue& server, const TextValue& path, double port, double maximum);
// The time-out in milliseconds; 0 waits for ever. Initially 30,000.
void setHttpTimeout(double milliseconds);

// ---- Network sessions ----
//
// One machine hosts a session: it runs the session server, which registers
// players, answers queries and relays text messages, and joins it like every
// other machine. Each machine creates local players; players have ids 1 to
// 65279, given by the server and never reused while the session runs. A
// port below 1 means 27910. The commands wait at most about 5 seconds for
// the server's answers.

// Ends any running session, then listens on the port and joins the own
// server through 127.0.0.1. 1 on success, else 0.
int32_t hostSession(double port);
// Ends any running session, then connects to the host and completes the
// handshake. 1 on success, else 0 (the session is ended again).
int32_t joinSession(const TextValue& host, double port);
// Stops the session thread and closes the session's connections.
void endSession();
// A new local player with the name (cut at 127 bytes): the id the server
// gave it, or 0 when it refused or the session ended meanwhile.
int32_t createLocalPlayer(const TextValue& name);
// A text of at most 1,024 bytes from the local player `from` to the player
// `to` (0 or 65535: every player but the sender). 1 when it was sent.
int32_t sendMessage(double from, double to, const TextValue& text);
// The player leaves the session: the id when the request was sent, else 0.
int32_t leaveSession(double player);
// The oldest message for the local player, empty when none waits. Each
// local player keeps at most 16,384 unread messages; later ones are dropped.
TextValue receiveMessage(double player);
// The sender of the message receiveMessage returned last.
int32_t lastMessageSender();
// Registered players, query-only ones included; 0 without an answer.
int32_t playerCount();
// The id of the index-th registered player that is not query-only, or 0.
int32_t playerIdByIndex(double index);
// "NO_DATA" for an unknown id or without an answer.
TextValue playerNameById(double player);
// On the host: the oldest id of a player that left (disconnected or asked
// to leave), else 0.
int32_t nextLeftPlayer();
int32_t sessionActive();
// While 0 the host accepts no new connections.
void allowJoining(double flag);

}  // namespace vxl
