#pragma once
// A network game session: this machine hosts (runs the session server and
// connects to it like any client) or joins a host. All socket work runs on
// the session thread; commands reach it through lists and queues guarded by
// one error-checking lock.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/session_packet.h"

namespace vxl::net {

constexpr int kDefaultSessionPort = 27910;
// A local player's received messages beyond this many are dropped as they
// arrive (the oldest unread ones stay).
constexpr size_t kMessageQueueLimit = 16384;

// A mutex that refuses a second lock by the thread holding it (error 36)
// instead of deadlocking, and ignores an unlock by a thread that does not
// hold it.
class SessionLock {
 public:
  bool lock();
  void unlock();

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
};

struct PlayerRecord {
  int32_t connection = -1;  // server side: the socket slot the player joined on
  uint16_t id = player_id::unassigned;
  bool queryOnly = false;
  std::string name;
  std::deque<Packet> messages;
  uint32_t serial = 0;  // tells local records apart while their id is pending
};

class NetSession {
 public:
  NetSession() = default;
  ~NetSession();
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  bool host(int32_t port);
  bool join(const std::string& hostName, int32_t port);
  void end();

  // The id the server gave the new player, or 0 when none was given.
  int32_t createLocalPlayer(const std::string& name);
  bool sendMessage(int32_t from, int32_t to, std::string_view text);
  int32_t leave(int32_t id);
  // The oldest message queued for the local player, or empty text.
  std::string receiveMessage(int32_t localId);
  int32_t lastSender() const { return lastSender_; }

  int32_t playerCount();
  int32_t playerIdByIndex(int32_t index);
  std::string playerNameById(int32_t id);
  int32_t nextLeftPlayer();
  bool active() const { return running_; }
  void allowJoining(bool allow) { accepting_ = allow; }

 private:
  struct Connection {
    int32_t slot = -1;
    std::string pending;  // bytes of a packet not yet whole
  };
  struct Outgoing {
    int32_t slot;
    std::string bytes;
  };

  void startThread();
  void threadMain();
  bool sendJoinRequests();
  // Reads what waits on the slot into packets. False when the connection
  // closed or sent something that is not a valid packet.
  bool readPackets(Connection& connection, std::vector<Packet>& packets);
  bool acceptClient();
  void dropConnection(size_t index);
  void routeOnServer(std::vector<Packet>& packets, std::vector<Outgoing>& outgoing);
  void routeOnClient(std::vector<Packet>& packets);
  void sendOutgoing(std::vector<Outgoing>& outgoing);
  void removePlayersOf(int32_t slot);
  bool sendToServer(const std::string& bytes);
  int32_t createPlayer(const std::string& name, bool queryOnly);
  bool request(uint8_t type, std::string_view payload, Packet& reply);
  bool ensureOwnId();
  void reset();

  SessionLock lock_;
  std::mutex sendLock_;  // one sender at a time on the client connection

  std::atomic<int32_t> serverSlot_{-1};
  std::atomic<int32_t> clientSlot_{-1};
  int32_t ownId_ = 0;
  int32_t lastSender_ = 0;
  std::vector<PlayerRecord> localPlayers_;
  std::vector<PlayerRecord> players_;  // server side
  uint32_t nextPlayerId_ = 1;
  uint32_t nextSerial_ = 1;
  std::deque<Packet> replies_;
  std::deque<uint16_t> leftPlayers_;
  std::atomic<bool> hosting_{false};
  std::atomic<bool> accepting_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequest_{false};
  bool networkHeld_ = false;

  // Only the session thread touches these while it runs.
  Connection client_;
  std::vector<Connection> connections_;
  std::thread thread_;
};

}  // namespace vxl::net
