// HTTP GET against a server that the test runs on 127.0.0.1.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <vxl/net.h>

#include "net/http_get.h"
#include "net/http_reader.h"
#include "net/socket_table.h"
#include "platform/process.h"
#include "tests/net/loopback_http_server.h"

namespace vxl {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpServer;
using Connection = LoopbackHttpServer::Connection;

// The handler writes the whole response in one go and returns, after which the server closes the
// connection.
LoopbackHttpServer::Handler sendsWhole(std::string response) {
  return [response](Connection& connection) { connection.send(response); };
}

// Bytes 0 to 255 in a scrambled order, NUL bytes included.
std::string binaryBody(size_t size) {
  // Each byte is the top 8 bits of a 32-bit state advanced by a fixed multiply-add. The same size
  // therefore always yields the same bytes, which lets the large test compare repeated blocks.
  std::string body(size, '\0');
  uint32_t state = 12345;
  for (char& byte : body) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return body;
}

std::string readFile(const fs::path& path) {
  // Binary mode keeps every byte as it was written, NULs and line ends included.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps parallel test processes apart. Removing the folder
    // first drops anything a crashed run left behind.
    folder_ = fs::path(platform::temporaryFolder()) / ("vxl_http_test_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Tests that need a shorter timeout lower it themselves, and TearDown restores 30000
    // afterwards.
    setHttpTimeout(5000);
  }
  void TearDown() override {
    EXPECT_FALSE(net::networkStarted()) << "every fetch stops the network it started";
    setHttpTimeout(30000);
    fs::remove_all(folder_);
  }
  TextValue target(const char* name = "body.bin") { return TextValue((folder_ / name).string().c_str()); }
  // Files in the folder besides the target: half-written temporary files.
  size_t filesInFolder() { return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {})); }

  fs::path folder_;
};

TEST(HttpReaderTest, HeaderEndsSplitAtEveryOffset) {
  for (std::string response : {"HTTP/1.0 200 OK\r\nA: b\r\n\r\nthe body\r\n\r\nstays", "HTTP/1.0 200 OK\nA: b\n\nthe body\n\nstays",
                               "\r\n\r\nthe body\r\n\r\nstays", "\n\nthe body\n\nstays"}) {
    for (size_t cut = 0; cut <= response.size(); ++cut) {
      // Each response is fed in three pieces split at cut and second, so the header end lands
      // across every pair of split points. Stepping second by 3 keeps the run short.
      for (size_t second = cut; second <= response.size(); second += 3) {
        net::HttpHeaderSkipper skipper;
        std::string body;
        body += skipper.feed(std::string_view(response).substr(0, cut));
        body += skipper.feed(std::string_view(response).substr(cut, second - cut));
        body += skipper.feed(std::string_view(response).substr(second));
        // The body must begin at "the body" and keep the later blank lines, so only the first
        // header end counts.
        ASSERT_EQ(body, response.substr(response.find("the body"))) << response << " cut " << cut;
      }
    }
  }
}

TEST(HttpReaderTest, OnlyTwoLineEndsInARowEndTheHeaders) {
  struct Case {
    const char* response;
    const char* body;
  };
  // The CR-only line between the two LFs in the third case still ends the headers, but the line
  // holding a space in the fourth case does not. Without any empty line, as in the fifth case, no
  // body comes out. In the last case, the blank lines after the first pair belong to the body.
  const Case cases[] = {
      {"A\r\nB\r\n\r\nbody", "body"}, {"A\nB\n\nbody", "body"},   {"A\n\r\r\nbody", "body"},
      {"A\n \nB\n\nbody", "body"},    {"A\nB\nC\nbody", ""},      {"\n\nbody", "body"},
      {"A\n\n", ""},                  {"A\n\n\n\nbody", "\n\nbody"},
  };
  for (const Case& c : cases) {
    net::HttpHeaderSkipper skipper;
    EXPECT_EQ(std::string(skipper.feed(c.response)), c.body) << c.response;
  }
}

TEST(HttpReaderTest, TextPiecesThatDoNotFitAreDroppedWhole) {
  // A piece larger than the capacity is dropped instead of truncated, and a capacity of 0 keeps
  // nothing.
  net::BoundedBody tenBytes(5);
  tenBytes.offer("0123456789");
  EXPECT_EQ(tenBytes.bytes(), "");
  net::BoundedBody body(5);
  body.offer("abc");
  body.offer("def");  // 3 bytes, room 3: dropped
  body.offer("gh");   // room 3: kept
  body.offer("i");    // room 1: dropped
  EXPECT_EQ(body.bytes(), "abcgh");
  net::BoundedBody nothing(0);
  nothing.offer("a");
  EXPECT_EQ(nothing.bytes(), "");
}

TEST_F(HttpTest, SendsTheExactRequestAndStoresTheBody) {
  LoopbackHttpServer server(sendsWhole("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nHello, file"));
  EXPECT_EQ(fetchToFile("127.0.0.1", "/dir/page?x=1", server.port(), target()), 1);
  EXPECT_EQ(server.lastRequest(),
            "GET /dir/page?x=1 HTTP/1.0\r\nHost:127.0.0.1\r\nAccept: */*\r\nUser-Agent: Vexlang\r\n\r\n");
  EXPECT_EQ(readFile(folder_ / "body.bin"), "Hello, file");
  // A single file means no temporary file was left next to the target.
  EXPECT_EQ(filesInFolder(), 1u);

  EXPECT_EQ(fetchToText("127.0.0.1", "/", server.port(), 100), TextValue("Hello, file"));
}

TEST_F(HttpTest, HeaderEndsSplitAcrossReceivesAtEveryOffset) {
  for (std::string response : {"HTTP/1.0 200 OK\r\nX: y\r\n\r\nbody\nafter", "HTTP/1.0 200 OK\nX: y\n\nbody\nafter"}) {
    size_t end = response.find("body");
    // The cut runs from six bytes before the body to one byte into it, so every header-end byte
    // falls on the split for both line-end styles.
    for (size_t cut = end - 6; cut <= end + 1; ++cut) {
      LoopbackHttpServer server([&](Connection& connection) {
        connection.send(response.substr(0, cut));
        // Each response is tested on both the text path and the file path.
        connection.pause(15);  // the client reads the first part alone
        connection.send(response.substr(cut));
      });
      EXPECT_EQ(fetchToText("127.0.0.1", "/", server.port(), 100), TextValue("body\nafter")) << "cut " << cut;
      ASSERT_EQ(fetchToFile("127.0.0.1", "/", server.port(), target()), 1);
      EXPECT_EQ(readFile(folder_ / "body.bin"), "body\nafter") << "cut " << cut;
    }
  }
}

TEST_F(HttpTest, TextKeepsOnlyPiecesThatFit) {
  LoopbackHttpServer server(sendsWhole("HTTP/1.0 200 OK\r\n\r\n0123456789"));
  // The 10-byte body arrives as one piece, so a limit of 5 yields nothing, and a negative limit
  // yields nothing as well.
  EXPECT_EQ(fetchToText("127.0.0.1", "/", server.port(), 5), TextValue("")) << "the one piece is dropped whole";
  EXPECT_EQ(fetchToText("127.0.0.1", "/", server.port(), 10), TextValue("0123456789"));
  EXPECT_EQ(fetchToText("127.0.0.1", "/", server.port(), -3), TextValue(""));

  LoopbackHttpServer pieces([](Connection& connection) {
    connection.send("HTTP/1.0 200 OK\r\n\r\nabc");
    connection.pause(15);
    connection.send("defgh");
    connection.pause(15);
    connection.send("ij");
  });
  // With a limit of 5, "abc" leaves room for 2, so "defgh" is dropped and "ij" fits, giving
  // "abcij".
  EXPECT_EQ(fetchToText("127.0.0.1", "/", pieces.port(), 5), TextValue("abcij"));
}

TEST_F(HttpTest, BinaryBodiesKeepEveryByteInFilesAndEndAtNulInText) {
  // 300000 bytes of mixed values, including NULs, must reach the file unchanged.
  std::string body = binaryBody(300000);
  LoopbackHttpServer server(sendsWhole("HTTP/1.0 200 OK\r\n\r\n" + body));
  ASSERT_EQ(fetchToFile("127.0.0.1", "/", server.port(), target()), 1);
  EXPECT_TRUE(readFile(folder_ / "body.bin") == body);

  LoopbackHttpServer withNul(sendsWhole(std::string("HTTP/1.0 200 OK\r\n\r\nbefore\0after", 25)));
  EXPECT_EQ(fetchToText("127.0.0.1", "/", withNul.port(), 100), TextValue("before"));
}

TEST_F(HttpTest, AHundredMegabyteBodyArrivesByteForByte) {
  // 100 << 20 is 104857600, the same number the Content-Length header announces.
  constexpr size_t kSize = 100u << 20;
  std::string block = binaryBody(1 << 20);
  LoopbackHttpServer server([&](Connection& connection) {
    connection.send("HTTP/1.0 200 OK\r\nContent-Length: 104857600\r\n\r\n");
    for (size_t sent = 0; sent < kSize; sent += block.size())
      if (!connection.send(block)) return;
  });
  ASSERT_EQ(fetchToFile("127.0.0.1", "/big", server.port(), target()), 1);
  ASSERT_EQ(fs::file_size(folder_ / "body.bin"), kSize);
  std::ifstream in(folder_ / "body.bin", std::ios::binary);
  std::string read(block.size(), '\0');
  // Since the body is the same 1 MiB block repeated, each block read back is compared with it, and
  // the offset tells which block differed.
  for (size_t offset = 0; offset < kSize; offset += block.size()) {
    in.read(read.data(), static_cast<std::streamsize>(read.size()));
    ASSERT_TRUE(read == block) << "differs in the block at " << offset;
  }
}

TEST_F(HttpTest, PortZeroMeansEighty) {
  std::optional<net::SocketAddress> resolved = net::resolveHttpServer("127.0.0.1", 0);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->port, 80);
  // The address comes back as a host-order 32-bit value.
  EXPECT_EQ(resolved->address, 0x7F000001u);
  EXPECT_EQ(net::resolveHttpServer("127.0.0.1", 8080)->port, 8080);
  // Port 65536 is out of range and resolves to nothing.
  EXPECT_FALSE(net::resolveHttpServer("127.0.0.1", 65536));
}

TEST_F(HttpTest, MemoryFileNamesGiveZeroWithoutConnecting) {
  LoopbackHttpServer server(sendsWhole("HTTP/1.0 200 OK\r\n\r\nbody"));
  EXPECT_EQ(fetchToFile("127.0.0.1", "/", server.port(), "mem://00000010.00000020"), 0);
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(HttpTest, FailuresLeaveAnEarlierFileAsItWasAndNoPartialFile) {
  std::ofstream(folder_ / "body.bin") << "the earlier file";
  LoopbackHttpServer reset([](Connection& connection) {
    connection.send("HTTP/1.0 200 OK\r\n\r\npart of the body");
    connection.pause(20);
    connection.reset();
  });
  LoopbackHttpServer silent([](Connection& connection) {
    connection.send("HTTP/1.0 200 OK\r\n\r\npart of the body");
    connection.holdOpen();
  });
  // The 200 ms timeout ends the fetch from the server that holds the connection open.
  setHttpTimeout(200);

  EXPECT_EQ(fetchToFile("127.0.0.1", "/", reset.port(), target()), 0) << "a reset is not a normal end";
  // A reset and a timeout each report their own socket error number.
  EXPECT_EQ(lastSocketErrorNumber(), 10054);
  EXPECT_EQ(fetchToFile("127.0.0.1", "/", silent.port(), target()), 0);
  EXPECT_EQ(lastSocketErrorNumber(), 10060);
  EXPECT_EQ(fetchToFile("127.0.0.1", "/", reset.port(), target("missing/body.bin")), 0) << "no such folder";
  EXPECT_EQ(readFile(folder_ / "body.bin"), "the earlier file");
  // None of the failures replaced the earlier file or left a partial file beside it.
  EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(HttpTest, AServerThatNeverClosesEndsAtTheTimeOut) {
  LoopbackHttpServer server([](Connection& connection) {
    connection.send("HTTP/1.0 200 OK\r\n\r\nso far");
    connection.holdOpen();
  });
  setHttpTimeout(150);
  auto start = std::chrono::steady_clock::now();
  // The bytes received before the timeout are returned instead of being thrown away.
  EXPECT_EQ(fetchToText("127.0.0.1", "/", server.port(), 100), TextValue("so far")) << "the body collected so far";
  EXPECT_EQ(lastSocketErrorNumber(), 10060);
  // The 3 s bound shows that the timeout, not the server, ended the fetch.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(HttpTest, ATrickleOfBytesKeepsTheFetchAlive) {
  LoopbackHttpServer server([](Connection& connection) {
    connection.send("HTTP/1.0 200 OK\r\n\r\n");
    for (char c : std::string("slowly")) {
      // Six bytes with 60 ms gaps take about 360 ms in total, which exceeds the 150 ms timeout.
      // The fetch therefore succeeds only if the timeout applies to each wait for bytes, not to
      // the whole fetch.
      connection.pause(60);
      connection.send(std::string(1, c));
    }
  });
  setHttpTimeout(150);
  EXPECT_EQ(fetchToText("127.0.0.1", "/", server.port(), 100), TextValue("slowly"));
}

TEST_F(HttpTest, AServerSendingHeadersForeverIsCutOff) {
  LoopbackHttpServer server([](Connection& connection) {
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "X-Padding: more and more header\r\n";
    // The headers never end. stopping() lets the server thread leave this loop when the server is
    // destroyed.
    while (!connection.stopping() && connection.send(lines)) {
    }
  });
  EXPECT_EQ(fetchToText("127.0.0.1", "/", server.port(), 100), TextValue(""));
  EXPECT_EQ(lastSocketErrorNumber(), 10040);
  EXPECT_EQ(fetchToFile("127.0.0.1", "/", server.port(), target()), 0);
  // The file path also fails here and creates no file.
  EXPECT_EQ(filesInFolder(), 0u);
}

TEST_F(HttpTest, ARefusedConnectionFailsAndStopsTheNetwork) {
  int port;
  {
    // Destroying the server at the end of this scope closes its port, so the fetch below is
    // refused.
    LoopbackHttpServer gone(sendsWhole(""));
    port = gone.port();
  }
  EXPECT_EQ(fetchToText("127.0.0.1", "/", port, 100), TextValue(""));
  EXPECT_EQ(lastSocketErrorNumber(), 10061);
  EXPECT_EQ(fetchToFile("127.0.0.1", "/", port, target()), 0);
  EXPECT_EQ(filesInFolder(), 0u);
}

TEST_F(HttpTest, AFetchKeepsTheProgramsOwnStartAndSlots) {
  // The program starts the network and takes UDP slot 0 before the fetch, so the test can check
  // that the fetch leaves both alone.
  ASSERT_EQ(networkStart(), 1);
  int32_t udp = openUdp(0);
  ASSERT_EQ(udp, 0);
  LoopbackHttpServer server(sendsWhole("HTTP/1.0 200 OK\r\n\r\nok"));
  EXPECT_EQ(fetchToText("127.0.0.1", "/", server.port(), 10), TextValue("ok"));
  EXPECT_TRUE(net::networkStarted());
  EXPECT_EQ(closeSocket(udp), 1) << "the program's slot survived the fetch";
  networkStop();
}

}  // namespace
}  // namespace vxl
