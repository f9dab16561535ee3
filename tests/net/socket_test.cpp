// The socket commands on the loopback interface: TCP both ways, UDP, slots,
// addresses and error numbers. No traffic goes anywhere but 127.0.0.1.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <vxl/net.h>

#include "net/socket_table.h"
#include "platform/process.h"
#include "platform/sockets.h"

namespace vxl {
namespace {

constexpr int32_t kLoopbackAddress = 0x7F000001;
constexpr int32_t kWouldBlock = 10035;
constexpr int32_t kNotSocket = 10038;

// Repeats `attempt` while it returns `pending`, for at most two seconds.
template <typename Attempt>
int32_t retryWhile(int32_t pending, Attempt attempt) {
  // The attempt runs once before the clock is checked, so a result that is ready at once costs no
  // sleep. After the deadline the last result is returned even if it is still `pending`, so it
  // fails the caller's expectation instead of hanging the test.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int32_t result = attempt();
  while (result == pending && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    result = attempt();
  }
  return result;
}

class SocketTest : public ::testing::Test {
 protected:
  // Each test starts the network once, and SetUp asserts that the start reports 1.
  void SetUp() override { ASSERT_EQ(networkStart(), 1); }
  // Clears any interface list a test installed and stops the network however many times it was
  // started, so counted starts and open slots never carry into the next test.
  void TearDown() override {
    net::overrideInterfaceAddresses(std::nullopt);
    net::stopNetworkCompletely();
  }

  // A listening slot on a port nothing else on this machine uses.
  int32_t listenOnFreePort(int32_t& port) {
    // The start depends on the process id, so test processes running side by side tend to try
    // different ports. Stepping by 97 up to 65000 gives at most 258 tries.
    for (port = 40000 + static_cast<int32_t>(::getpid() % 5000); port < 65000; port += 97) {
      // A port in use makes listenTcp return a negative number, and the loop moves on to the next
      // port.
      int32_t slot = listenTcp(port);
      if (slot >= 0) return slot;
    }
    // ADD_FAILURE records the failure without leaving the helper, so the caller still receives -1
    // to check.
    ADD_FAILURE() << "no free port";
    return -1;
  }

  int32_t udpOnFreePort(int32_t& port) {
    // Same search for a UDP port, but from a different base and with a different step than
    // listenOnFreePort.
    for (port = 45000 + static_cast<int32_t>(::getpid() % 5000); port < 65000; port += 89) {
      int32_t slot = openUdp(port);
      if (slot >= 0) return slot;
    }
    ADD_FAILURE() << "no free port";
    return -1;
  }

  int32_t acceptWaiting(int32_t listener, int32_t& peer) {
    // acceptConnection returns -1 while no client waits, so -1 is the value retried.
    return retryWhile(-1, [&] { return acceptConnection(listener, peer); });
  }

  int32_t receiveWaiting(int32_t slot, TextValue& text, int32_t maximum) {
    // receiveText returns -2 when nothing has arrived yet, separate from -1 for errors and 0 for a
    // closed peer, so only -2 is retried.
    return retryWhile(-2, [&] { return receiveText(slot, text, maximum); });
  }
};

TEST_F(SocketTest, TcpServerAndClientExchangeTextsBothWays) {
  int32_t port = 0;
  int32_t listener = listenOnFreePort(port);
  ASSERT_GE(listener, 0);
  int32_t peer = 0;
  // The listener does not block: with no client waiting, accept returns -1 at once and sets the
  // would-block number.
  EXPECT_EQ(acceptConnection(listener, peer), -1) << "no client waits yet";
  EXPECT_EQ(lastSocketErrorNumber(), kWouldBlock);

  int32_t client = connectTcp("127.0.0.1", port);
  ASSERT_GE(client, 0);
  int32_t server = acceptWaiting(listener, peer);
  ASSERT_GE(server, 0);
  // The peer keeps the system's memory order: 127 in the lowest byte.
  EXPECT_EQ(peer, 0x0100007F);
  double peerNumber = 0;
  // A second accept, through the overload that takes the peer as a double, finds no further client
  // and also returns -1.
  EXPECT_EQ(acceptConnection(listener, peerNumber), -1);

  TextValue received;
  EXPECT_EQ(receiveText(server, received, 100), -2) << "nothing waits yet";
  EXPECT_EQ(lastSocketErrorNumber(), kWouldBlock);
  // An empty send reports 0 bytes and puts nothing in the stream, so the next receive sees exactly
  // the 12 bytes of the following send.
  EXPECT_EQ(sendText(client, ""), 0);

  EXPECT_EQ(sendText(client, "hello server"), 12);
  EXPECT_EQ(receiveWaiting(server, received, 100), 12);
  EXPECT_EQ(received, TextValue("hello server"));
  EXPECT_EQ(sendText(server, "hello client"), 12);
  // With a maximum of 5 only "hello" is taken, and the remaining 7 bytes stay queued for the next
  // receive.
  EXPECT_EQ(receiveWaiting(client, received, 5), 5) << "at most the maximum";
  EXPECT_EQ(received, TextValue("hello"));
  EXPECT_EQ(receiveWaiting(client, received, 100), 7);
  EXPECT_EQ(received, TextValue(" client"));

  // A NUL ends the text but not the count.
  TextValue withNul;
  withNul.appendBytes("ab\0cd", 5);
  EXPECT_EQ(sendText(client, withNul), 5);
  EXPECT_EQ(receiveWaiting(server, received, 100), 5);
  // The receive counts all 5 bytes, but the text length stops at the NUL after "ab", giving 2.
  EXPECT_EQ(received.length, 2u);

  EXPECT_EQ(closeSocket(client), 1);
  // Once the client is closed, receive returns 0 rather than -2, which tells a closed peer apart
  // from an idle one.
  EXPECT_EQ(receiveWaiting(server, received, 100), 0) << "the peer closed";
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(closeSocket(server), 1);
  EXPECT_EQ(closeSocket(listener), 1);
}

TEST_F(SocketTest, LargeSendWaitsForTheReaderAndArrivesWhole) {
  int32_t port = 0;
  int32_t listener = listenOnFreePort(port);
  int32_t client = connectTcp("127.0.0.1", port);
  int32_t peer = 0;
  int32_t server = acceptWaiting(listener, peer);
  ASSERT_GE(server, 0);

  // Far more than the socket buffers hold: the send must wait for the reader.
  std::string block(8 << 20, 'x');
  // 8 << 20 is 8,388,608 bytes. Every 4093rd byte gets a letter taken from its index, so a lost,
  // doubled or reordered chunk changes the content and fails the final comparison.
  for (size_t i = 0; i < block.size(); i += 4093) block[i] = static_cast<char>('a' + i % 26);
  int32_t sent = 0;
  // The send runs on its own thread because it can only finish while this thread drains the server
  // side. `sent` is read only after join.
  std::thread sender([&] { sent = sendText(client, TextValue(block.c_str())); });
  std::string arrived;
  TextValue piece;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Reads in pieces of up to 65536 bytes for at most ten seconds. A non-positive result, such as
  // -2 for nothing waiting, just waits 100 microseconds before the next try.
  while (arrived.size() < block.size() && std::chrono::steady_clock::now() < deadline) {
    int32_t n = receiveText(server, piece, 65536);
    if (n > 0) arrived.append(piece.buffer, piece.length);
    else std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  sender.join();
  EXPECT_EQ(sent, static_cast<int32_t>(block.size()));
  EXPECT_TRUE(arrived == block);
}

TEST_F(SocketTest, WritingToAClosedConnectionFailsWithoutEndingTheProgram) {
  int32_t port = 0;
  int32_t listener = listenOnFreePort(port);
  int32_t client = connectTcp("127.0.0.1", port);
  int32_t peer = 0;
  int32_t server = acceptWaiting(listener, peer);
  ASSERT_GE(server, 0);
  ASSERT_EQ(closeSocket(server), 1);
  int32_t result = 0;
  // The first send may still be taken; the reset then fails a later one.
  for (int i = 0; i < 100 && result >= 0; ++i) {
    result = sendText(client, "are you there?");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The loop ends at the first negative result, and -1 is expected within the 100 tries, with the
  // process still running past the failed write.
  EXPECT_EQ(result, -1);
  // The error table below maps both ECONNRESET and EPIPE to 10054, so either host error gives this
  // number.
  EXPECT_EQ(lastSocketErrorNumber(), 10054);
  TextValue received;
  // After the reset, a receive returns 0 like an orderly close, not -1.
  EXPECT_EQ(receiveText(client, received, 10), 0) << "a reset reads as closed";
}

TEST_F(SocketTest, TheSlotAfterTheLastFailsWithErrorEight) {
  std::vector<int32_t> opened;
  // Starting from an empty table, each open takes the lowest free slot, so the i-th open must
  // return i.
  for (int i = 0; i < net::kSlotCount; ++i) {
    int32_t slot = openUdp(0);
    ASSERT_EQ(slot, i) << "the lowest free slot; error " << lastSocketErrorNumber();
    opened.push_back(slot);
  }
  EXPECT_EQ(openUdp(0), -1);
  // A full table reports 8, the same number the error table gives for ENOMEM.
  EXPECT_EQ(lastSocketErrorNumber(), 8);
  // TCP listeners draw from the same table and fail the same way.
  EXPECT_EQ(listenTcp(0), -1);
  EXPECT_EQ(lastSocketErrorNumber(), 8);

  // Frees slot 17 in the middle of a full table, which needs kSlotCount above 17; the next open
  // must reuse it.
  EXPECT_EQ(closeSocket(17), 1);
  EXPECT_EQ(openUdp(0), 17) << "a freed slot is the lowest free one again";
}

TEST_F(SocketTest, SlotNumbersOutsideTheTableOrFreeAreNotSockets) {
  int32_t freeSlot = 5;
  // -1, 1024 and 1e12 are slot numbers the test treats as outside the table, 1e12 also beyond the
  // int32 range, and slot 5 has never been opened in this test.
  for (double slot : {-1.0, 1024.0, 1e12, static_cast<double>(freeSlot)}) {
    SCOPED_TRACE(slot);
    TextValue text = "left alone";
    int32_t peer = 7;
    // The last error is cleared before each call, so each check sees the number set by that call
    // and not one left over.
    net::setLastError(0);
    EXPECT_EQ(sendText(slot, "x"), -1);
    EXPECT_EQ(lastSocketErrorNumber(), kNotSocket);
    net::setLastError(0);
    EXPECT_EQ(sendTextTo(slot, "x", kLoopbackAddress, 9), -1);
    EXPECT_EQ(lastSocketErrorNumber(), kNotSocket);
    net::setLastError(0);
    EXPECT_EQ(receiveText(slot, text, 10), -1);
    EXPECT_EQ(lastSocketErrorNumber(), kNotSocket);
    // A failed receive still empties the text it was given.
    EXPECT_TRUE(text.empty());
    net::setLastError(0);
    EXPECT_EQ(acceptConnection(slot, peer), -1);
    EXPECT_EQ(lastSocketErrorNumber(), kNotSocket);
    // A failed accept leaves the peer value as it was.
    EXPECT_EQ(peer, 7);
    net::setLastError(0);
    // closeSocket reports failure as 0, not -1, to match its 1 for success.
    EXPECT_EQ(closeSocket(slot), 0);
    EXPECT_EQ(lastSocketErrorNumber(), kNotSocket);
  }
}

TEST_F(SocketTest, UdpSendToAndReceiveOnLoopback) {
  int32_t port = 0;
  int32_t receiver = udpOnFreePort(port);
  ASSERT_GE(receiver, 0);
  // Port 0 lets the system choose, so the sender needs no port search.
  int32_t sender = openUdp(0);
  ASSERT_GE(sender, 0);

  EXPECT_EQ(sendTextTo(sender, "ping", kLoopbackAddress, port), 4);
  TextValue received;
  EXPECT_EQ(receiveWaiting(receiver, received, 100), 4);
  EXPECT_EQ(received, TextValue("ping"));
  // The same address given unsigned arrives the same.
  EXPECT_EQ(sendTextTo(sender, "pong", 2130706433.0, port), 4);
  EXPECT_EQ(receiveWaiting(receiver, received, 100), 4);

  // A datagram larger than the maximum is an error, not a silent cut.
  EXPECT_EQ(sendTextTo(sender, "0123456789", kLoopbackAddress, port), 10);
  // Ten bytes arrive for a maximum of 4, so the receive returns -1 with 10040, the number mapped
  // from EMSGSIZE.
  EXPECT_EQ(receiveWaiting(receiver, received, 4), -1);
  EXPECT_EQ(lastSocketErrorNumber(), 10040);

  // UDP needs a destination.
  EXPECT_EQ(sendText(sender, "lost"), -1);
  // A UDP slot has no fixed peer, so plain sendText fails with 10039.
  EXPECT_EQ(lastSocketErrorNumber(), 10039);
  // An address and port of 0 are refused as a destination.
  EXPECT_EQ(sendTextTo(sender, "lost", 0, 0), -1);
  // An empty datagram to a real destination is sent and reports 0.
  EXPECT_EQ(sendTextTo(sender, "", kLoopbackAddress, port), 0);
  int32_t peer = 0;
  // Error 123 is set first to show that an accept on a UDP slot resets the last error to 0 instead
  // of leaving it.
  net::setLastError(123);
  EXPECT_EQ(acceptConnection(receiver, peer), -1);
  EXPECT_EQ(lastSocketErrorNumber(), 0);
}

TEST_F(SocketTest, ClosingAUdpSlotReleasesItsPort) {
  int32_t port = 0;
  int32_t first = udpOnFreePort(port);
  ASSERT_GE(first, 0);
  // A second open of the same port fails with 10048, the number mapped from EADDRINUSE.
  EXPECT_EQ(openUdp(port), -1) << "the port is taken";
  EXPECT_EQ(lastSocketErrorNumber(), 10048);
  EXPECT_EQ(closeSocket(first), 1);
  // Reopening succeeds only if closing released the underlying socket.
  EXPECT_GE(openUdp(port), 0) << "a leaked socket would still hold the port";
}

TEST_F(SocketTest, ConnectingWithAnEmptyHostNameReachesThisMachine) {
  // No interface address besides loopback: this machine is 127.0.0.1.
  net::overrideInterfaceAddresses(std::vector<uint32_t>{0x7F000001});
  int32_t port = 0;
  int32_t listener = listenOnFreePort(port);
  int32_t client = connectTcp("", port);
  ASSERT_GE(client, 0);
  int32_t peer = 0;
  EXPECT_GE(acceptWaiting(listener, peer), 0);
  EXPECT_EQ(hostToAddress(""), kLoopbackAddress);

  // Otherwise the first address that is not loopback (resolved, not contacted).
  net::overrideInterfaceAddresses(std::vector<uint32_t>{0x7F000001, 0x0A010203, 0xC0A80102});
  // The list starts with loopback, so the first entry after it is chosen and the later one is
  // ignored; no connection is made.
  EXPECT_EQ(hostToAddress(""), 0x0A010203);
}

TEST_F(SocketTest, LocalAddressesSkipLoopbackAndJoinWithBars) {
  struct Case {
    std::vector<uint32_t> addresses;
    const char* expected;
  };
  // Addresses are joined with bars in list order. 0x7F000101 is dropped too, so any address with
  // 127 in the top byte counts as loopback, not only 127.0.0.1.
  const Case cases[] = {
      {{}, ""},
      {{0x7F000001}, ""},
      {{0x7F000001, 0x0A000005}, "10.0.0.5"},
      {{0x0A000005, 0x7F000101, 0xC0A80102}, "10.0.0.5|192.168.1.2"},
  };
  for (const Case& c : cases) {
    net::overrideInterfaceAddresses(c.addresses);
    EXPECT_EQ(localAddresses(), TextValue(c.expected));
  }
  // The list stops before 2,047 bytes, without a separator at the end.
  net::overrideInterfaceAddresses(std::vector<uint32_t>(300, 0xC0A8C8C8));
  TextValue many = localAddresses();
  EXPECT_LT(many.length, 2047u);
  // Each address in this list is 15 characters, so each entry with its bar takes 16 bytes. 127
  // entries give 127 × 15 + 126 = 2,031 bytes, while a 128th would reach exactly 2,047, which the
  // limit excludes.
  EXPECT_EQ(many.length, 127u * 16 - 1);
  // The last byte is a digit, so the cut falls between entries and no trailing bar remains.
  EXPECT_NE(many.buffer[many.length - 1], '|');
}

TEST_F(SocketTest, HostToAddressAndAddressToText) {
  int32_t address = hostToAddress("192.168.1.2");
  EXPECT_EQ(address, static_cast<int32_t>(0xC0A80102u));
  // An address with the top bit set is negative as an int32.
  EXPECT_LT(address, 0);
  EXPECT_EQ(addressToText(address), TextValue("192.168.1.2"));
  // The same address given as the unsigned double 3232235778 gives the same text.
  EXPECT_EQ(addressToText(3232235778.0), TextValue("192.168.1.2"));
  EXPECT_EQ(addressToText(0), TextValue("0.0.0.0"));
  // -1 has all 32 bits set, so each byte prints as 255.
  EXPECT_EQ(addressToText(-1), TextValue("255.255.255.255"));
  EXPECT_EQ(hostToAddress("localhost"), kLoopbackAddress);
  // Five parts make no IPv4 address, so resolution fails with -1 and error 11001.
  EXPECT_EQ(hostToAddress("1.2.3.4.5"), -1);
  EXPECT_EQ(lastSocketErrorNumber(), 11001);
}

TEST_F(SocketTest, ConnectFailuresReportTheirErrors) {
  int32_t port = 0;
  int32_t listener = listenOnFreePort(port);
  ASSERT_EQ(closeSocket(listener), 1);
  // The listener on this port was just closed, so the connection is refused with 10061, the number
  // mapped from ECONNREFUSED.
  EXPECT_EQ(connectTcp("127.0.0.1", port), -1);
  EXPECT_EQ(lastSocketErrorNumber(), 10061);
  // 70000 is above the largest port, 65535, and is rejected with 10022, the number mapped from
  // EINVAL; listenTcp(-1) fails the same way.
  EXPECT_EQ(connectTcp("127.0.0.1", 70000), -1);
  EXPECT_EQ(lastSocketErrorNumber(), 10022);
  EXPECT_EQ(listenTcp(-1), -1);
  EXPECT_EQ(lastSocketErrorNumber(), 10022);
  // Slot 0 is free after all this, so neither the failed connects nor the failed listen kept a
  // slot.
  EXPECT_EQ(openUdp(0), 0) << "failed connections leave no slot behind";
}

TEST_F(SocketTest, TheLastStopClosesEverySlot) {
  ASSERT_EQ(networkStart(), 1);  // count 2
  // SetUp already started once, so the slot opened now must survive the first stop.
  int32_t slot = openUdp(0);
  ASSERT_GE(slot, 0);
  networkStop();
  // The first stop leaves one start, so the slot stays open and the next open takes the slot after
  // it.
  EXPECT_EQ(openUdp(0), slot + 1) << "still started once";
  networkStop();
  // The second stop brings the count to zero and closes every slot, so closing the old slot now
  // fails with 0.
  EXPECT_EQ(closeSocket(slot), 0) << "closed by the last stop";
  EXPECT_EQ(openUdp(0), -1);
  // While stopped, opens and connects fail with 10093.
  EXPECT_EQ(lastSocketErrorNumber(), 10093);
  EXPECT_EQ(listenTcp(0), -1);
  EXPECT_EQ(connectTcp("127.0.0.1", 1), -1);
  EXPECT_EQ(lastSocketErrorNumber(), 10093);
  networkStop();  // below zero changes nothing
  // One start after the extra stop reports 1 again and finds the table empty, so the first open
  // gets slot 0.
  ASSERT_EQ(networkStart(), 1);
  EXPECT_EQ(openUdp(0), 0);
}

TEST_F(SocketTest, NoSocketReachesAChildProcess) {
  // The child lists /proc/self/fd one entry per line, so the newline count is its descriptor
  // count.
  auto childDescriptors = [] {
    // ls lists its own descriptors: the inherited ones plus the one it reads with.
    platform::ProcessResult result = platform::runProcess({"/bin/ls", "/proc/self/fd"}, {}, 10);
    return std::count(result.output.begin(), result.output.end(), '\n');
  };
  // Counted before any socket exists, so this figure holds only the descriptors a child has
  // anyway.
  int before = childDescriptors();
  int32_t port = 0;
  int32_t listener = listenOnFreePort(port);
  int32_t client = connectTcp("127.0.0.1", port);
  int32_t peer = 0;
  ASSERT_GE(acceptWaiting(listener, peer), 0);
  ASSERT_GE(client, 0);
  for (int i = 0; i < 10; ++i) ASSERT_GE(openUdp(0), 0);
  // With a listener, both ends of a connection and ten UDP slots open, the child sees the same
  // count, so none of these sockets reached it.
  EXPECT_EQ(childDescriptors(), before);
}

TEST(SocketErrorTest, HostErrorsBecomeWinsockNumbers) {
  struct Case {
    int hostError;
    int32_t number;
  };
  const Case cases[] = {
      {EAGAIN, 10035},       {ECONNRESET, 10054}, {EPIPE, 10054},        {ENOMEM, 8},
      {ECONNREFUSED, 10061}, {EADDRINUSE, 10048}, {ETIMEDOUT, 10060},    {ENOTSOCK, 10038},
      {EINVAL, 10022},       {EMFILE, 10024},     {EHOSTUNREACH, 10065}, {ENETUNREACH, 10051},
      {EMSGSIZE, 10040},     {EACCES, 10013},     {EINTR, 10004},        {ENOTCONN, 10057},
      {EXDEV, 10107},
  };
  // ECONNRESET and EPIPE both map to 10054, so a reset and a write to a closed connection report
  // alike.
  for (const Case& c : cases) EXPECT_EQ(platform::socketErrorNumber(c.hostError), c.number) << c.hostError;
}

TEST(SocketErrorTest, ErrorTextGivesTheNumberAndTheSystemMessage) {
  net::setLastError(10035);
  std::string text = lastSocketErrorText().c_str();
  // "10035 " is six characters, so a size above 7 means at least two characters of system message
  // follow it.
  EXPECT_TRUE(text.starts_with("10035 ")) << text;
  EXPECT_GT(text.size(), 7u);
  net::setLastError(8);
  EXPECT_TRUE(std::string(lastSocketErrorText().c_str()).starts_with("8 "));
  net::setLastError(11001);
  EXPECT_TRUE(std::string(lastSocketErrorText().c_str()).starts_with("11001 "));
  net::setLastError(4242);
  // A number with no known message gives an empty text, not the bare number.
  EXPECT_TRUE(lastSocketErrorText().empty());
}

}  // namespace
}  // namespace vxl
