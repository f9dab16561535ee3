/*
 * Runs a game session either as host or as a joining client. host() listens on a port and then
 * connects to itself. join() connects to a remote host and does a handshake. Both start one
 * session thread. In each pass, that thread sends pending join requests and reads whole packets
 * from the server connection. When hosting, it also accepts and reads client connections. Client
 * packets are routed on the server side (messages relayed, joins and queries answered), and server
 * packets on the client side (replies, ids and message queues filled). Command methods on other
 * threads add records or send through sendToServer, then poll lock_-guarded state until the thread
 * fills in an id or reply. end() stops and joins the thread before it releases slots and clears
 * state.
 */
#include "net/net_session.h"

#include <algorithm>
#include <chrono>

#include <vxl/net.h>

#include "net/socket_table.h"
#include "platform/sockets.h"

namespace vxl::net {

namespace {

// The longest wait for socket activity in an idle pass, so stop and join requests are noticed
// within about this time.
constexpr int kPassWaitMs = 10;
// A relayed send that cannot go out for this long drops the receiving
// connection instead of stalling the whole session.
constexpr int kRelayTimeoutMs = 2000;
// Used for sends on the client connection from command threads, and as the connect timeout when
// host() joins its own server.
constexpr int kCommandSendTimeoutMs = 5000;
// How long request() polls for a reply of the type it sent before it gives up.
constexpr auto kReplyWait = std::chrono::seconds(5);
// When this many replies wait, routeOnClient drops the oldest before queueing a new one.
constexpr size_t kReplyQueueLimit = 64;
// Bytes read from one connection in one pass, so that a flooding client
// cannot starve the others or grow the routing list without bound.
constexpr size_t kReadBudget = 256 * 1024;

// A scope guard for SessionLock. It unlocks only if its own lock() succeeded. A guard made by a
// thread that already holds the lock therefore leaves that outer hold in place when it ends.
class Locked {
 public:
  explicit Locked(SessionLock& lock) : lock_(lock), held_(lock.lock()) {}
  ~Locked() {
    if (held_) lock_.unlock();
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  SessionLock& lock_;
  bool held_;
};

void pauseBriefly() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Ids 1 to lastReal are those the server hands out. 0 is the server, and higher values are markers
// such as joinWanted, requestSent and everybody.
bool realId(int32_t id) { return id >= 1 && id <= player_id::lastReal; }

// Gives -1 for a slot not in use, and threadMain removes -1 before waiting.
int socketOf(int32_t slot) {
  std::optional<SocketSlot> record = usedSlot(slot);
  return record ? record->socket : -1;
}

}  // namespace

// The owner is stored after the mutex is taken, so unlock() can ignore threads that do not hold
// it.
bool SessionLock::lock() {
  if (owner_.load() == std::this_thread::get_id()) {
    setLastError(36);  // the lock is already held by this thread
    return false;
  }
  mutex_.lock();
  owner_.store(std::this_thread::get_id());
  return true;
}

void SessionLock::unlock() {
  if (owner_.load() != std::this_thread::get_id()) return;
  owner_.store(std::thread::id());
  mutex_.unlock();
}

NetSession::~NetSession() { end(); }

// Any earlier session is ended first, and a port below 1 means the default. networkHeld_ records
// the started network so that end() stops it. Every failure path goes through end(), which
// releases whatever was opened so far.
bool NetSession::host(int32_t port) {
  end();
  if (port < 1) port = kDefaultSessionPort;
  if (port > 65535 || !startNetwork()) return false;
  networkHeld_ = true;
  // A burst of joining clients must not overflow the queue of waiting
  // connections: those beyond it would wait a second for the system's retry.
  int32_t server = listenSlot(port, 128);
  if (server < 0) {
    end();
    return false;
  }
  serverSlot_ = server;
  // This machine joins its own server like any client.
  int32_t client = connectSlot({0x7F000001, port}, kCommandSendTimeoutMs);
  if (client < 0) {
    end();
    return false;
  }
  clientSlot_ = client;
  // client_ must be set before startThread, because the thread owns it from then on.
  client_ = {client, {}};
  hosting_ = true;
  // With accepting_ set, the thread accepts joining clients; allowJoining can clear it later.
  accepting_ = true;
  startThread();
  return true;
}

// After the thread starts, the session first gets its own query-only player id. A handshake
// request must then be answered within kReplyWait, or the join fails and everything is ended.
bool NetSession::join(const std::string& hostName, int32_t port) {
  end();
  if (port < 1) port = kDefaultSessionPort;
  if (port > 65535 || !startNetwork()) return false;
  networkHeld_ = true;
  std::optional<SocketAddress> remote = resolveHost(hostName, port);
  int32_t client = remote ? connectSlot(*remote, -1) : -1;
  if (client < 0) {
    end();
    return false;
  }
  clientSlot_ = client;
  client_ = {client, {}};
  accepting_ = true;
  startThread();
  Packet reply;
  if (!ensureOwnId() || !request(packet_type::handshake, {}, reply)) {
    end();
    return false;
  }
  return true;
}

// stopRequest_ is cleared and running_ set before the thread exists, so commands called straight
// after a successful host or join see an active session.
void NetSession::startThread() {
  stopRequest_ = false;
  running_ = true;
  thread_ = std::thread([this] { threadMain(); });
}

// Each release checks for a slot first and the join checks for a thread, so calling this with
// nothing open only resets state.
void NetSession::end() {
  stopRequest_ = true;
  // The thread looks at the request at least every pass (10 ms when idle).
  if (thread_.joinable()) thread_.join();
  for (Connection& connection : connections_) releaseSlot(connection.slot);
  connections_.clear();
  // exchange(-1) takes the slot and leaves -1 behind in one step, so the slot is released once and
  // later checks find none.
  if (serverSlot_ >= 0) releaseSlot(serverSlot_.exchange(-1));
  if (clientSlot_ >= 0) releaseSlot(clientSlot_.exchange(-1));
  if (networkHeld_) stopNetwork();
  networkHeld_ = false;
  reset();
}

// nextSerial_ is not reset and keeps counting, so record serials stay distinct across sessions.
void NetSession::reset() {
  Locked guard(lock_);
  ownId_ = 0;
  localPlayers_.clear();
  players_.clear();
  nextPlayerId_ = 1;
  replies_.clear();
  leftPlayers_.clear();
  client_ = {};
  hosting_ = false;
  accepting_ = false;
  running_ = false;
  stopRequest_ = false;
}

// ---- The session thread ----

void NetSession::threadMain() {
  // A busy pass loops again at once. Only a pass with nothing sent, read, accepted or dropped
  // waits on the sockets.
  while (!stopRequest_) {
    bool busy = sendJoinRequests();
    std::vector<Packet> fromServer;
    std::vector<Packet> fromClients;
    // When the server connection fails, the loop ends and the cleanup below clears running_.
    if (!readPackets(client_, fromServer)) break;  // the server is gone
    if (hosting_) {
      // Every waiting client, not one per pass: a burst of connections would
      // otherwise overflow the listen backlog and wait for the system to retry.
      for (int accepted = 0; accepting_ && accepted < 64 && acceptClient(); ++accepted) busy = true;
      // i is not advanced after a drop, because erasing shifts the next connection into index i.
      for (size_t i = 0; i < connections_.size();) {
        if (readPackets(connections_[i], fromClients)) {
          ++i;
          continue;
        }
        // Whatever a dropped connection sent before it went is void.
        int32_t gone = connections_[i].slot;
        std::erase_if(fromClients, [gone](const Packet& packet) { return packet.source == gone; });
        dropConnection(i);
        busy = true;
      }
    }
    if (!fromServer.empty() || !fromClients.empty()) busy = true;
    std::vector<Outgoing> outgoing;
    // Routing runs on the server side, then the relayed packets go out, then the client side. On a
    // host, what it relays to itself arrives on client_ in a later pass.
    routeOnServer(fromClients, outgoing);
    sendOutgoing(outgoing);
    routeOnClient(fromServer);
    if (busy) continue;

    // The idle wait watches every open socket at once, so data arriving on any of them ends the
    // wait early.
    std::vector<int> sockets;
    for (int32_t slot : {clientSlot_.load(), serverSlot_.load()})
      if (slot >= 0) sockets.push_back(socketOf(slot));
    for (const Connection& connection : connections_) sockets.push_back(socketOf(connection.slot));
    std::erase(sockets, -1);
    platform::waitForAnySocket(sockets, kPassWaitMs);
  }
  // On exit the thread releases its own slots. The client slot is released under sendLock_, so a
  // command thread already inside sendToServer finishes its send first.
  for (Connection& connection : connections_) releaseSlot(connection.slot);
  connections_.clear();
  if (serverSlot_ >= 0) releaseSlot(serverSlot_.exchange(-1));
  {
    std::lock_guard<std::mutex> sending(sendLock_);
    if (clientSlot_ >= 0) releaseSlot(clientSlot_.exchange(-1));
  }
  // Clearing running_ makes createPlayer and request stop polling and fail.
  running_ = false;
}

// Each joinWanted record is marked requestSent under lock_, but the sends happen after the lock is
// released, so a slow send never holds lock_. Returns true when anything was sent, which makes the
// pass busy.
bool NetSession::sendJoinRequests() {
  std::vector<std::string> requests;
  {
    Locked guard(lock_);
    for (PlayerRecord& player : localPlayers_) {
      if (player.id != player_id::joinWanted) continue;
      requests.push_back(encodePacket(packet_type::joinRequest, player_id::server, 0,
                                      joinPayload(player.name, player.queryOnly)));
      player.id = player_id::requestSent;
    }
  }
  for (const std::string& bytes : requests) sendToServer(bytes);
  return !requests.empty();
}

// A result of -2 from receiveSome keeps the connection and ends the read for now, while 0 or
// another negative drops it. With 16384-byte reads, at most 16 full reads fit into kReadBudget in
// one pass.
bool NetSession::readPackets(Connection& connection, std::vector<Packet>& packets) {
  char buffer[16384];
  size_t read = 0;
  while (read < kReadBudget) {
    int64_t received = receiveSome(connection.slot, buffer, sizeof buffer);
    if (received == -2) return true;
    if (received <= 0) return false;
    connection.pending.append(buffer, static_cast<size_t>(received));
    if (!takePackets(connection.pending, connection.slot, packets)) return false;
    read += static_cast<size_t>(received);
  }
  return true;
}

// Returns false when no connection waits or accept fails, which ends the accept loop in
// threadMain.
bool NetSession::acceptClient() {
  int32_t peer = 0;
  int32_t slot = acceptConnection(serverSlot_.load(), peer);
  if (slot < 0) return false;
  connections_.push_back({slot, {}});
  return true;
}

// The players go first, so their ids reach leftPlayers_. The erase then shifts later connections
// down one index.
void NetSession::dropConnection(size_t index) {
  int32_t slot = connections_[index].slot;
  removePlayersOf(slot);
  releaseSlot(slot);
  connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Because of the hosting_ check, only a host records the leavers.
void NetSession::removePlayersOf(int32_t slot) {
  Locked guard(lock_);
  std::erase_if(players_, [&](const PlayerRecord& player) {
    if (player.connection != slot) return false;
    if (hosting_) leftPlayers_.push_back(player.id);
    return true;
  });
}

// Replies are only queued into outgoing while lock_ is held, and sendOutgoing sends them after the
// lock is released. Each reply goes back to the slot the request came in on, with the server as
// sender.
void NetSession::routeOnServer(std::vector<Packet>& packets, std::vector<Outgoing>& outgoing) {
  if (packets.empty()) return;
  Locked guard(lock_);
  auto reply = [&](const Packet& request, uint8_t type, uint16_t to, std::string_view payload) {
    outgoing.push_back({request.source, encodePacket(type, to, player_id::server, payload)});
  };
  for (const Packet& packet : packets) {
    if (packet.type == packet_type::message) {
      std::string_view text = packet.payload;
      for (const PlayerRecord& player : players_) {
        // A message to everybody from player 3 goes to every recorded player except 3. Each copy
        // is re-encoded with the receiver's own id as its to field.
        bool addressed = packet.to == player_id::everybody ? player.id != packet.from : player.id == packet.to;
        if (addressed) outgoing.push_back({player.connection, encodePacket(packet_type::message, player.id, packet.from, text)});
      }
      continue;
    }
    // Apart from messages, only packets addressed to the server are answered.
    if (packet.to != player_id::server) continue;
    switch (packet.type) {
      case packet_type::joinRequest: {
        // A short record, or ids used up: the join is refused with id 0.
        if (packet.payload.size() < kJoinPayloadSize || nextPlayerId_ > player_id::lastReal) {
          reply(packet, packet_type::joinAccepted, 0, {});
          break;
        }
        PlayerRecord player;
        player.connection = packet.source;
        // Ids are never reused within a session. After lastReal joins, every further join is
        // refused.
        player.id = static_cast<uint16_t>(nextPlayerId_++);
        // Byte 6 of the join payload is the query-only flag that joinPayload writes.
        player.queryOnly = packet.payload[6] != 0;
        player.name = joinPayloadName(packet.payload);
        players_.push_back(std::move(player));
        // The new id is the to field of the reply. The client gives it to its first record still
        // marked requestSent.
        reply(packet, packet_type::joinAccepted, players_.back().id, {});
        break;
      }
      case packet_type::leave:
        // Only a player of the connection that asks can leave through it.
        std::erase_if(players_, [&](const PlayerRecord& player) {
          if (player.id != packet.from || player.connection != packet.source) return false;
          leftPlayers_.push_back(player.id);
          return true;
        });
        break;
      case packet_type::countQuery: {
        // Every recorded player has an id no higher than lastReal, so this counts them all,
        // query-only players included.
        auto count = std::count_if(players_.begin(), players_.end(),
                                   [](const PlayerRecord& player) { return player.id < player_id::unassigned; });
        reply(packet, packet.type, packet.from, uint16Payload(static_cast<uint16_t>(count)));
        break;
      }
      case packet_type::indexQuery: {
        // The index counts only players that are not query-only, in join order. With players 2
        // (query-only), 3 and 4, index 1 skips 2, goes down to 0 at 3 and picks 4. An index past
        // the end answers 0.
        uint16_t index = readUint16(packet.payload, 0);
        uint16_t id = 0;
        for (const PlayerRecord& player : players_) {
          if (player.queryOnly) continue;
          if (index-- == 0) {
            id = player.id;
            break;
          }
        }
        reply(packet, packet.type, packet.from, uint16Payload(id));
        break;
      }
      case packet_type::nameQuery: {
        uint16_t id = readUint16(packet.payload, 0);
        auto found = std::find_if(players_.begin(), players_.end(),
                                  [id](const PlayerRecord& player) { return player.id == id; });
        reply(packet, packet.type, packet.from, found == players_.end() ? std::string("NO_DATA") : found->name);
        break;
      }
      case packet_type::handshake:
        reply(packet, packet.type, packet.from, uint16Payload(1));
        break;
      default:
        break;
    }
  }
}

// Packets for the same slot are joined into one batch, and a send that fails within
// kRelayTimeoutMs drops that connection.
void NetSession::sendOutgoing(std::vector<Outgoing>& outgoing) {
  // One send per connection per pass, in the order the packets were routed.
  std::vector<Outgoing> batches;
  for (Outgoing& packet : outgoing) {
    auto batch = std::find_if(batches.begin(), batches.end(), [&](const Outgoing& b) { return b.slot == packet.slot; });
    if (batch == batches.end())
      batches.push_back(std::move(packet));
    else
      batch->bytes += packet.bytes;
  }
  for (const Outgoing& batch : batches) {
    auto connection = std::find_if(connections_.begin(), connections_.end(),
                                   [&](const Connection& c) { return c.slot == batch.slot; });
    // A connection dropped by an earlier batch's failure, or during reading, is no longer in the
    // list, so its batch is skipped.
    if (connection == connections_.end()) continue;  // gone meanwhile
    if (sendAll(batch.slot, batch.bytes.data(), static_cast<int64_t>(batch.bytes.size()), nullptr, kRelayTimeoutMs) < 0)
      dropConnection(static_cast<size_t>(connection - connections_.begin()));
  }
}

// Types above 99 are query replies and are kept only when they come from the server. A
// joinAccepted with id 0 (a refused join) sets the waiting record to 0, which createPlayer treats
// as finished and removes.
void NetSession::routeOnClient(std::vector<Packet>& packets) {
  if (packets.empty()) return;
  Locked guard(lock_);
  for (Packet& packet : packets) {
    if (packet.type > 99) {
      if (packet.from != player_id::server) continue;
      if (replies_.size() >= kReplyQueueLimit) replies_.pop_front();
      replies_.push_back(std::move(packet));
    } else if (packet.type == packet_type::joinAccepted) {
      auto waiting = std::find_if(localPlayers_.begin(), localPlayers_.end(),
                                  [](const PlayerRecord& player) { return player.id == player_id::requestSent; });
      if (waiting != localPlayers_.end()) waiting->id = packet.to;
    } else if (packet.type == packet_type::message) {
      auto receiver = std::find_if(localPlayers_.begin(), localPlayers_.end(),
                                   [&](const PlayerRecord& player) { return player.id == packet.to; });
      // Messages for an unknown player or a non-real id are dropped. When the queue is full, the
      // new message is dropped and the older unread ones stay.
      if (receiver != localPlayers_.end() && realId(packet.to) && receiver->messages.size() < kMessageQueueLimit)
        receiver->messages.push_back(std::move(packet));
    }
  }
}

// ---- Commands ----

bool NetSession::sendToServer(const std::string& bytes) {
  // sendLock_ keeps packets from different threads from interleaving on the connection. Only a
  // positive sendAll result counts as sent.
  std::lock_guard<std::mutex> sending(sendLock_);
  int32_t slot = clientSlot_.load();
  if (slot < 0) return false;
  return sendAll(slot, bytes.data(), static_cast<int64_t>(bytes.size()), nullptr, kCommandSendTimeoutMs) > 0;
}

int32_t NetSession::createLocalPlayer(const std::string& name) { return createPlayer(name, false); }

// Adds a joinWanted record for the thread to send, then polls until its id leaves the pending
// markers or the session stops. A real id is returned; otherwise the record is removed and 0 is
// returned.
int32_t NetSession::createPlayer(const std::string& name, bool queryOnly) {
  if (!running_) return 0;
  uint32_t serial;
  {
    Locked guard(lock_);
    PlayerRecord player;
    player.id = player_id::joinWanted;
    player.queryOnly = queryOnly;
    // The name ends at its first NUL and is at most kNameSize - 1 = 127 bytes. When there is no
    // NUL, find gives npos and min picks 127.
    player.name = name.substr(0, std::min(name.find('\0'), kNameSize - 1));
    player.serial = serial = nextSerial_++;
    localPlayers_.push_back(std::move(player));
  }
  auto record = [&] {
    return std::find_if(localPlayers_.begin(), localPlayers_.end(),
                        [&](const PlayerRecord& player) { return player.serial == serial; });
  };
  int32_t id = player_id::joinWanted;
  while (running_) {
    {
      Locked guard(lock_);
      // The record is found again under the lock on every poll, because other threads may add or
      // erase records and move it.
      id = record()->id;
    }
    if (id != player_id::joinWanted && id != player_id::requestSent) break;
    pauseBriefly();
  }
  Locked guard(lock_);
  id = record()->id;
  if (realId(id)) return id;
  localPlayers_.erase(record());
  return 0;
}

bool NetSession::ensureOwnId() {
  // A query-only player is made once per session and reused for all requests; reset() sets ownId_
  // back to 0.
  if (ownId_ == 0) ownId_ = createPlayer("query", true);
  return ownId_ != 0;
}

bool NetSession::request(uint8_t type, std::string_view payload, Packet& reply) {
  if (!running_ || !ensureOwnId()) return false;
  {
    // A reply that came too late for an earlier request must not answer this one.
    Locked guard(lock_);
    replies_.clear();
  }
  // The request carries ownId_ as sender, and the server answers to that id.
  if (!sendToServer(encodePacket(type, player_id::server, static_cast<uint16_t>(ownId_), payload))) return false;
  auto deadline = std::chrono::steady_clock::now() + kReplyWait;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      Locked guard(lock_);
      // Only the first reply of the requested type is taken, and any others stay queued.
      auto found = std::find_if(replies_.begin(), replies_.end(), [type](const Packet& p) { return p.type == type; });
      if (found != replies_.end()) {
        reply = std::move(*found);
        replies_.erase(found);
        return true;
      }
    }
    if (!running_) return false;
    pauseBriefly();
  }
  return false;
}

bool NetSession::sendMessage(int32_t from, int32_t to, std::string_view text) {
  if (!running_) return false;
  if (text.size() > kMaxPayload) {
    setLastError(platform::socket_error::messageTooLong);
    return false;
  }
  // A receiver of 0 means every player but the sender. Other ids are cast to 16 bits, so only
  // their low 16 bits are sent.
  uint16_t receiver = to == 0 ? player_id::everybody : static_cast<uint16_t>(to);
  return sendToServer(encodePacket(packet_type::message, receiver, static_cast<uint16_t>(from), text));
}

int32_t NetSession::leave(int32_t id) {
  if (!realId(id) || !running_) return 0;
  // Returns the id as soon as the leave packet is sent, without waiting for the server.
  return sendToServer(encodePacket(packet_type::leave, player_id::server, static_cast<uint16_t>(id), {})) ? id : 0;
}

// lastSender_ changes only when a message is actually returned.
std::string NetSession::receiveMessage(int32_t localId) {
  if (!realId(localId)) return {};
  Locked guard(lock_);
  auto player = std::find_if(localPlayers_.begin(), localPlayers_.end(),
                             [&](const PlayerRecord& p) { return p.id == localId; });
  if (player == localPlayers_.end() || player->messages.empty()) return {};
  Packet message = std::move(player->messages.front());
  player->messages.pop_front();
  lastSender_ = message.from;
  return std::move(message.payload);
}

int32_t NetSession::playerCount() {
  Packet reply;
  // A failed or unanswered query gives 0.
  return request(packet_type::countQuery, {}, reply) ? readUint16(reply.payload, 0) : 0;
}

int32_t NetSession::playerIdByIndex(int32_t index) {
  Packet reply;
  // The range check comes before the 16-bit cast, so out-of-range indices give 0 without sending
  // anything.
  if (index < 0 || index > 65535) return 0;
  return request(packet_type::indexQuery, uint16Payload(static_cast<uint16_t>(index)), reply)
             ? readUint16(reply.payload, 0)
             : 0;
}

std::string NetSession::playerNameById(int32_t id) {
  Packet reply;
  // NO_DATA comes back both when the request fails and when the server has no player with that id.
  if (!request(packet_type::nameQuery, uint16Payload(static_cast<uint16_t>(id)), reply)) return "NO_DATA";
  return std::move(reply.payload);
}

// Only a host fills leftPlayers_, so on a joined client this always returns 0.
int32_t NetSession::nextLeftPlayer() {
  Locked guard(lock_);
  if (leftPlayers_.empty()) return 0;
  int32_t id = leftPlayers_.front();
  leftPlayers_.pop_front();
  return id;
}

}  // namespace vxl::net
