// Network sessions on 127.0.0.1: a host, a second session joining it in the
// same process, and clients that speak the wire protocol themselves.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <vxl/net.h>

#include "net/net_session.h"
#include "net/network_state.h"
#include "net/socket_table.h"
#include "tests/net/raw_session_client.h"

namespace vxl {
namespace {

using net::NetSession;
using net::Packet;
using testing::RawSessionClient;
namespace type = net::packet_type;

// Repeats `check` until it holds, for at most `seconds`.
template <typename Check>
bool eventually(Check check, int seconds = 3) {
  // The check runs at least once and is retried every 2 ms. The result is false only if the check
  // still fails after the deadline.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!check()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A message for a local player, waiting for it to arrive.
std::string awaitMessage(NetSession& session, int32_t player) {
  std::string text;
  // receiveMessage gives an empty string while nothing is queued, so the loop waits for the first
  // non-empty text.
  eventually([&] { return !(text = session.receiveMessage(player)).empty(); });
  return text;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starting from the process id spreads parallel test processes over different ports. Stepping
    // by 83 tries further ports until hosting succeeds.
    for (port_ = 41000 + static_cast<int>(::getpid() % 4000); port_ < 60000; port_ += 83)
      if (host_.host(port_)) return;
    FAIL() << "no free port";
  }
  void TearDown() override {
    // Ending the host must also stop the network it started.
    host_.end();
    EXPECT_FALSE(net::networkStarted()) << "every session stops the network it started";
  }

  NetSession host_;
  int port_ = 0;
};

TEST_F(SessionTest, PlayersOnTwoConnectionsExchangeMessages) {
  int32_t alice = host_.createLocalPlayer("alice");
  int32_t bob = host_.createLocalPlayer("bob");
  // Ids are handed out in order across the host's own players and remote connections, so the
  // client's players get 3 and 4.
  EXPECT_EQ(alice, 1);
  EXPECT_EQ(bob, 2);
  RawSessionClient client(port_);
  int32_t carol = client.join("carol");
  int32_t dave = client.join("dave");
  EXPECT_EQ(carol, 3);
  EXPECT_EQ(dave, 4);

  // From player 3 to everybody: 1, 2 and 4, never 3.
  ASSERT_TRUE(client.send(type::message, 65535, 3, "hello all"));
  EXPECT_EQ(awaitMessage(host_, alice), "hello all");
  EXPECT_EQ(host_.lastSender(), 3);
  EXPECT_EQ(awaitMessage(host_, bob), "hello all");
  std::optional<Packet> copy = client.read();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->type, type::message);
  // The copy the client receives is addressed to its other player, 4, not to the broadcast id.
  EXPECT_EQ(copy->to, 4);
  EXPECT_EQ(copy->from, 3);
  EXPECT_EQ(copy->payload, "hello all");
  EXPECT_FALSE(client.read(100)) << "the sender gets no copy";

  // From player 1 to player 3 only; to 0 means everybody.
  EXPECT_TRUE(host_.sendMessage(alice, carol, "just you"));
  copy = client.read();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->to, 3);
  EXPECT_EQ(copy->from, 1);
  EXPECT_EQ(copy->payload, "just you");
  EXPECT_TRUE(host_.sendMessage(bob, 0, "to everybody"));
  EXPECT_EQ(awaitMessage(host_, alice), "to everybody");
  EXPECT_EQ(host_.lastSender(), 2);
  // A message to 0 reaches every player except the sender, so the client gets two copies,
  // addressed to 3 and then to 4.
  EXPECT_EQ(client.read()->to, 3);
  EXPECT_EQ(client.read()->to, 4);
  EXPECT_TRUE(host_.receiveMessage(bob).empty()) << "not to the sender";
  EXPECT_TRUE(host_.receiveMessage(77).empty());

  // 1024 bytes is the largest payload accepted, and one byte more is refused.
  EXPECT_FALSE(host_.sendMessage(alice, carol, std::string(1025, 'x'))) << "longer than a packet";
  EXPECT_TRUE(host_.sendMessage(alice, carol, std::string(1024, 'x')));
  EXPECT_EQ(client.read()->payload.size(), 1024u);
}

TEST_F(SessionTest, AJoinedMachineQueriesPlayersAndNames) {
  int32_t alice = host_.createLocalPlayer("alice");
  NetSession joined;
  ASSERT_TRUE(joined.join("127.0.0.1", port_));
  EXPECT_TRUE(joined.active());
  int32_t joe = joined.createLocalPlayer(std::string(200, 'j'));
  // Joining registers a query player for the machine, which takes id 2.
  EXPECT_EQ(joe, 3) << "2 is the joined machine's query player";

  EXPECT_EQ(joined.playerCount(), 3) << "query-only players count";
  EXPECT_EQ(joined.playerIdByIndex(0), alice);
  EXPECT_EQ(joined.playerIdByIndex(1), joe) << "the query player is skipped";
  EXPECT_EQ(joined.playerIdByIndex(2), 0);
  EXPECT_EQ(joined.playerNameById(alice), "alice");
  // The 200-byte name is cut to 127 bytes.
  EXPECT_EQ(joined.playerNameById(joe), std::string(127, 'j')) << "names are cut at 127 bytes";
  EXPECT_EQ(joined.playerNameById(2), "query");
  EXPECT_EQ(joined.playerNameById(999), "NO_DATA");

  EXPECT_TRUE(joined.sendMessage(joe, alice, "hi alice"));
  EXPECT_EQ(awaitMessage(host_, alice), "hi alice");
  EXPECT_EQ(host_.lastSender(), joe);
  EXPECT_TRUE(host_.sendMessage(alice, joe, "hi joe"));
  EXPECT_EQ(awaitMessage(joined, joe), "hi joe");

  // A player that leaves is gone from the host's list and queued once.
  EXPECT_EQ(joined.leave(joe), joe);
  // Leaving as 0 returns 0 and does nothing.
  EXPECT_EQ(joined.leave(0), 0);
  EXPECT_TRUE(eventually([&] { return joined.playerCount() == 2; }));
  EXPECT_EQ(host_.nextLeftPlayer(), joe);
  // Each left player is handed out once, and the empty queue gives 0.
  EXPECT_EQ(host_.nextLeftPlayer(), 0);
  EXPECT_EQ(joined.nextLeftPlayer(), 0);
}

TEST_F(SessionTest, ADisconnectQueuesItsPlayersOnceOnTheHostOnly) {
  NetSession joined;
  ASSERT_TRUE(joined.join("127.0.0.1", port_));  // query player 1
  {
    RawSessionClient client(port_);
    EXPECT_EQ(client.join("x"), 2);
    EXPECT_EQ(client.join("y"), 3);
  }
  EXPECT_TRUE(eventually([&] { return joined.playerCount() == 1; }));
  EXPECT_EQ(host_.nextLeftPlayer(), 2);
  // Both players are queued in id order, 2 and then 3.
  EXPECT_EQ(host_.nextLeftPlayer(), 3);
  EXPECT_EQ(host_.nextLeftPlayer(), 0);
  EXPECT_EQ(joined.nextLeftPlayer(), 0) << "a joined machine keeps no left players";

  // Ids are not reused.
  RawSessionClient next(port_);
  // Ids 2 and 3 are gone, so the next player gets 4.
  EXPECT_EQ(next.join("z"), 4);
}

TEST_F(SessionTest, NoNewConnectionWhileJoiningIsNotAllowed) {
  host_.allowJoining(false);
  RawSessionClient client(port_);
  ASSERT_TRUE(client.connected());
  // The connection is accepted, but the join request waits unanswered.
  client.send(type::joinRequest, 0, 0, net::joinPayload("late", false));
  EXPECT_FALSE(client.read(300)) << "not accepted yet";
  host_.allowJoining(true);
  std::optional<Packet> accepted = client.read();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->type, type::joinAccepted);
  // Once joining is allowed again the request is answered, and since the host has no players of
  // its own it gets id 1.
  EXPECT_EQ(accepted->to, 1);
}

TEST_F(SessionTest, AServerThatDisappearsEndsTheJoinedSession) {
  NetSession joined;
  ASSERT_TRUE(joined.join("127.0.0.1", port_));
  host_.end();
  EXPECT_TRUE(eventually([&] { return !joined.active(); }));
  // After the session ends, every query answers 0 or "NO_DATA" instead of failing.
  EXPECT_EQ(joined.createLocalPlayer("too late"), 0);
  EXPECT_EQ(joined.playerCount(), 0);
  EXPECT_EQ(joined.playerNameById(1), "NO_DATA");
  joined.end();
  // Joining a port where nobody listens fails and leaves nothing running.
  EXPECT_FALSE(joined.join("127.0.0.1", port_));
  EXPECT_FALSE(joined.active());
}

TEST_F(SessionTest, MalformedTrafficDropsOnlyTheConnectionThatSentIt) {
  int32_t alice = host_.createLocalPlayer("alice");
  RawSessionClient good(port_);
  int32_t goodId = good.join("good");

  struct Abuse {
    const char* what;
    std::string bytes;
  };
  // Bytes 1 and 2 hold the length, low byte first.
  std::string oversized = net::encodePacket(type::message, 65535, 9, "x");
  oversized[1] = 0x01;
  oversized[2] = 0x04;  // 1025
  std::string noise(3000, '\0');
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  noise[0] = static_cast<char>(200);  // an unknown type first
  const Abuse abuses[] = {
      {"oversized length", oversized},
      {"unknown type", net::encodePacket(77, 0, 0, "")},
      {"random bytes", noise},
  };
  for (const Abuse& abuse : abuses) {
    // Each abuse comes from a fresh connection with a registered player. The test then checks that
    // only that connection is closed and its player queued as left.
    RawSessionClient bad(port_);
    int32_t badId = bad.join("bad");
    ASSERT_GT(badId, 0);
    bad.sendRaw(abuse.bytes);
    EXPECT_TRUE(bad.closedByServer()) << abuse.what;
    EXPECT_TRUE(eventually([&] { return host_.nextLeftPlayer() == badId; })) << abuse.what;
  }

  // A short join record is refused with id 0; the connection stays.
  RawSessionClient shortJoin(port_);
  // The join payload built by joinPayload is 148 bytes, so these 20 bytes are too short for a join
  // record.
  shortJoin.send(type::joinRequest, 0, 0, std::string(20, 'a'));
  std::optional<Packet> refused = shortJoin.read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->type, type::joinAccepted);
  EXPECT_EQ(refused->to, 0);

  // A packet in pieces waits for its rest.
  std::string whole = net::encodePacket(type::message, static_cast<uint16_t>(alice), static_cast<uint16_t>(goodId),
                                        "arrived in pieces");
  good.sendRaw(whole.substr(0, 3));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The pieces, 3 bytes, then 8, then the rest, split the header itself, and the sleeps let each
  // piece arrive on its own.
  good.sendRaw(whole.substr(3, 8));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  good.sendRaw(whole.substr(11));
  EXPECT_EQ(awaitMessage(host_, alice), "arrived in pieces");

  // Truncated headers and connections that come and go.
  for (int i = 0; i < 50; ++i) {
    RawSessionClient flicker(port_);
    // Odd-numbered connections send two bytes of a header and then close; even ones close without
    // sending anything.
    if (i % 2) flicker.sendRaw(std::string("\x03\x05", 2));
  }
  RawSessionClient late(port_);
  EXPECT_GT(late.join("late"), 0);

  // The well-behaved players are still served.
  EXPECT_TRUE(host_.sendMessage(alice, goodId, "still here"));
  std::optional<Packet> message = good.read();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->payload, "still here");
  ASSERT_TRUE(good.send(type::message, static_cast<uint16_t>(alice), static_cast<uint16_t>(goodId), "me too"));
  EXPECT_EQ(awaitMessage(host_, alice), "me too");
}

TEST_F(SessionTest, AClientCannotRemoveAnotherConnectionsPlayer) {
  int32_t alice = host_.createLocalPlayer("alice");
  RawSessionClient client(port_);
  ASSERT_GT(client.join("mallory"), 0);
  // The leave names alice, a player of the host, as sender, coming from a connection that does not
  // own her.
  client.send(type::leave, 0, static_cast<uint16_t>(alice));
  client.send(type::handshake, 0, 0);
  // The handshake's answer arrives after the leave is handled, so the checks below see its result.
  ASSERT_TRUE(client.read());  // the leave was handled before the handshake
  EXPECT_EQ(host_.nextLeftPlayer(), 0);
  EXPECT_TRUE(host_.sendMessage(alice, alice, "still registered"));
  EXPECT_EQ(awaitMessage(host_, alice), "still registered");
}

TEST_F(SessionTest, JoinsAreRefusedOnceEveryIdIsUsed) {
  RawSessionClient client(port_);
  std::string requests;
  for (int i = 0; i < 65279; ++i)
    requests += net::encodePacket(type::joinRequest, 0, 0, net::joinPayload("p", false));
  // The join requests are written from their own thread so the answers are read at the same time.
  // Otherwise both blocking sides could stall once the socket buffers fill.
  std::thread writer([&] { client.sendRaw(requests); });
  int32_t last = 0;
  for (int i = 0; i < 65279; ++i) {
    std::optional<Packet> accepted = client.read(10000);
    ASSERT_TRUE(accepted) << i;
    // Each answer must carry the next id, from 1 up to 65279.
    ASSERT_EQ(accepted->to, last + 1);
    last = accepted->to;
  }
  writer.join();
  EXPECT_EQ(last, 65279);
  // With every id in use, a further join is refused with 0.
  EXPECT_EQ(client.join("one too many"), 0);
}

TEST_F(SessionTest, ThirtyTwoClientsBroadcastAThousandMessagesEach) {
  constexpr int kClients = 32;
  constexpr int kMessages = 1000;
  std::vector<std::unique_ptr<RawSessionClient>> clients;
  std::vector<int32_t> ids;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<RawSessionClient>(port_));
    ids.push_back(clients.back()->join("player " + std::to_string(i)));
    ASSERT_GT(ids.back(), 0);
  }
  std::vector<std::string> failures(kClients);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      RawSessionClient& client = *clients[i];
      uint16_t me = static_cast<uint16_t>(ids[i]);
      std::thread sender([&] {
        // Every client sends while it receives, so all 32 connections write at the same time.
        for (int n = 0; n < kMessages; ++n) client.send(type::message, 65535, me, std::to_string(n));
      });
      std::map<uint16_t, int> nextFrom;
      // Each client must receive (32 - 1) × 1000 = 31000 messages, none from itself.
      for (int received = 0; received < (kClients - 1) * kMessages; ++received) {
        std::optional<Packet> packet = client.read(10000);
        if (!packet) {
          failures[i] = "only " + std::to_string(received) + " messages arrived";
          break;
        }
        // Each sender's payloads must count up from 0 at every receiver, so any loss, duplicate or
        // reordering shows up.
        int expected = nextFrom[packet->from]++;
        if (packet->from == me || packet->to != me || packet->payload != std::to_string(expected)) {
          failures[i] = "message " + packet->payload + " from " + std::to_string(packet->from) + " out of order";
          break;
        }
      }
      sender.join();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(failures[i], "") << "client " << i;
  // After all 31000 messages, nothing further may arrive on any connection.
  for (auto& client : clients) EXPECT_FALSE(client->read(50)) << "nothing more, nothing twice";
}

TEST(SessionLockTest, ASecondLockByTheOwnerFailsAndAForeignUnlockIsIgnored) {
  net::SessionLock lock;
  ASSERT_TRUE(lock.lock());
  EXPECT_FALSE(lock.lock());
  // A second lock by the owning thread fails instead of blocking and sets this error number.
  EXPECT_EQ(net::lastError(), 36);
  std::thread([&] { lock.unlock(); }).join();  // not the owner: nothing happens
  std::atomic<bool> taken{false};
  std::thread other([&] {
    taken = lock.lock();
    lock.unlock();
  });
  // The other thread has 30 ms to take the lock, and it must still be waiting when the time runs
  // out.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(taken) << "still held by this thread";
  lock.unlock();
  other.join();
  EXPECT_TRUE(taken);
}

TEST(SessionPacketTest, WholePacketsAreTakenAndPartialOnesWait) {
  std::string buffer = net::encodePacket(type::message, 2, 1, "one") + net::encodePacket(type::handshake, 0, 3, "");
  std::string partial = net::encodePacket(type::message, 5, 4, "three");
  buffer += partial.substr(0, 9);
  std::vector<Packet> packets;
  // Every packet taken is stamped with the source id passed here, 7.
  ASSERT_TRUE(net::takePackets(buffer, 7, packets));
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].payload, "one");
  EXPECT_EQ(packets[0].to, 2);
  EXPECT_EQ(packets[0].source, 7);
  EXPECT_EQ(packets[1].type, type::handshake);
  // Complete packets are removed from the buffer, and the 9-byte partial one is left for the next
  // call.
  EXPECT_EQ(buffer, partial.substr(0, 9));
  buffer += partial.substr(9);
  ASSERT_TRUE(net::takePackets(buffer, 7, packets));
  // New packets are appended to the vector, so the completed packet is the last element.
  EXPECT_EQ(packets.back().payload, "three");
  EXPECT_TRUE(buffer.empty());

  std::string oversized = net::encodePacket(type::message, 1, 1, "");
  oversized[2] = 0x04;
  oversized[1] = 0x01;
  // A length above 1024 or an unknown type makes takePackets report failure.
  EXPECT_FALSE(net::takePackets(oversized, 0, packets));
  std::string unknown = net::encodePacket(50, 1, 1, "");
  EXPECT_FALSE(net::takePackets(unknown, 0, packets));
}

TEST(SessionPacketTest, JoinPayloadCarriesTheCutTerminatedName) {
  std::string payload = net::joinPayload(std::string(300, 'n'), true);
  // The payload is always 148 bytes. The query flag is at byte 6 and the name starts at byte 8.
  ASSERT_EQ(payload.size(), 148u);
  EXPECT_EQ(payload[6], 1);
  // The 300-byte name is cut to 127 bytes, and a NUL follows it at offset 135.
  EXPECT_EQ(payload[8 + 127], '\0');
  EXPECT_EQ(net::joinPayloadName(payload), std::string(127, 'n'));
  EXPECT_EQ(net::readUint16(payload, 4), 65534);
}

TEST(SessionDefaultPortTest, HostingOnPortZeroListensOn27910) {
  NetSession session;
  // Port 0 means 27910, so the test is skipped when another program already holds that port.
  if (!session.host(0)) GTEST_SKIP() << "port 27910 is in use on this machine";
  RawSessionClient client(27910);
  ASSERT_TRUE(client.connected());
  EXPECT_EQ(client.join("default"), 1);
  session.end();
}

TEST(SessionCommandTest, TheRuntimeSessionRunsThroughTheCommands) {
  int port = 0;
  // The start port comes from the process id and steps by 71 until hostSession returns 1.
  for (port = 52000 + static_cast<int>(::getpid() % 3000); port < 62000; port += 71)
    if (hostSession(port) == 1) break;
  ASSERT_EQ(sessionActive(), 1);
  int32_t me = createLocalPlayer("me");
  ASSERT_EQ(me, 1);
  EXPECT_EQ(sendMessage(me, me, TextValue("to myself")), 1);
  TextValue text;
  EXPECT_TRUE(eventually([&] { return !(text = receiveMessage(me)).empty(); }));
  EXPECT_EQ(text, TextValue("to myself"));
  EXPECT_EQ(lastMessageSender(), me);
  // The hosting session has its own query player, so the count is 2.
  EXPECT_EQ(playerCount(), 2) << "me and the host's query player";
  EXPECT_EQ(playerIdByIndex(0), me);
  EXPECT_EQ(playerNameById(me), TextValue("me"));
  EXPECT_EQ(leaveSession(me), me);
  EXPECT_TRUE(eventually([] { return nextLeftPlayer() == 1; }));
  allowJoining(0);
  endSession();
  EXPECT_EQ(sessionActive(), 0);
  // The global network state is shut down so later tests start without a session or a started
  // network.
  shutDownNetworkState();
}

}  // namespace
}  // namespace vxl
