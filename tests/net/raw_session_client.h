/*
 * A test client that connects on construction to a loopback port with a blocking socket and speaks
 * the session packet format directly. Outgoing packets are framed with encodePacket. Incoming
 * bytes build up in pending_, and takePackets moves each complete packet into a queue that read()
 * hands out one at a time. Once the peer closes or sends bytes that takePackets rejects, closed_
 * is set and reads end as soon as the queue is empty. join() waits for the join answer and sets
 * aside any other packets it meets in skipped_.
 */
#pragma once
// A session client that speaks the wire protocol itself over a blocking
// socket to 127.0.0.1, for tests and benchmarks: well-behaved players, and
// clients that send what no real client would.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/session_packet.h"

namespace vxl::testing {

class RawSessionClient {
 public:
  explicit RawSessionClient(int port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect is only recorded; later sends on the socket then fail and reads time out.
    connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    int on = 1;
    // Disabling Nagle's algorithm sends small packets at once, so timing-based tests see each
    // write separately.
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~RawSessionClient() { close(); }
  RawSessionClient(const RawSessionClient&) = delete;
  RawSessionClient& operator=(const RawSessionClient&) = delete;

  bool connected() const { return connected_; }
  void close() {
    // Setting the socket to -1 makes close() safe to call again, including from the destructor.
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
  }

  bool sendRaw(std::string_view bytes) {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
      ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }
  bool send(uint8_t type, uint16_t to, uint16_t from, std::string_view payload = {}) {
    return sendRaw(net::encodePacket(type, to, from, payload));
  }

  // The next packet, or nullopt after timeoutMs or when the server closed.
  std::optional<net::Packet> read(int timeoutMs = 2000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // Queued packets are returned even after the connection has closed.
      if (!packets_.empty()) {
        net::Packet packet = std::move(packets_.front());
        packets_.pop_front();
        return packet;
      }
      // The time left is recomputed on each pass, so a series of short polls never runs past the
      // deadline.
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      if (left <= 0 || closed_) return std::nullopt;
      pollfd entry{socket_, POLLIN, 0};
      if (::poll(&entry, 1, left) <= 0) continue;
      char buffer[65536];
      ssize_t received = ::recv(socket_, buffer, sizeof buffer, 0);
      if (received <= 0) {
        closed_ = true;
        continue;
      }
      pending_.append(buffer, static_cast<size_t>(received));
      std::vector<net::Packet> taken;
      // -1 is passed as the source id. Bytes that do not parse end the connection as far as this
      // client is concerned.
      if (!net::takePackets(pending_, -1, taken)) closed_ = true;
      for (net::Packet& packet : taken) packets_.push_back(std::move(packet));
    }
  }
  // True once the server has closed the connection (waiting up to timeoutMs).
  bool closedByServer(int timeoutMs = 2000) {
    // Packets are drained until a read comes back empty. false then means the wait timed out while
    // the connection was still open.
    while (read(timeoutMs)) {
    }
    return closed_;
  }

  // Registers a player: its id, 0 when refused, -1 without an answer.
  int32_t join(std::string_view name, bool queryOnly = false) {
    send(net::packet_type::joinRequest, 0, 0, net::joinPayload(name, queryOnly));
    for (;;) {
      std::optional<net::Packet> packet = read();
      if (!packet) return -1;
      // The id comes in the "to" field of the answer; 0 means the join was refused.
      if (packet->type == net::packet_type::joinAccepted) return packet->to;
      skipped_.push_back(std::move(*packet));
    }
  }
  std::vector<net::Packet>& skipped() { return skipped_; }

 private:
  int socket_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string pending_;
  std::deque<net::Packet> packets_;
  std::vector<net::Packet> skipped_;
};

}  // namespace vxl::testing
