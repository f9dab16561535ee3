// Network throughput on the loopback interface: HTTP GET against curl on the
// same server in the same run (a 100 MB body to a file, and 1,000 small
// fetches), and TCP round trips through two socket slots.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <vxl/net.h>

#include "platform/process.h"
#include "tests/net/loopback_http_server.h"

namespace {

using vxl::testing::LoopbackHttpServer;

// 100 << 20 = 104,857,600 bytes, the Content-Length the large server announces.
constexpr int64_t kLargeBody = 100 << 20;
constexpr int kSmallFetches = 1000;

LoopbackHttpServer& largeServer() {
  // One 1 MiB block, static so it stays valid for the handler; the handler sends it 100 times and
  // stops at the first failed send.
  static std::string block(1 << 20, 'v');
  static LoopbackHttpServer server([](LoopbackHttpServer::Connection& connection) {
    connection.send("HTTP/1.0 200 OK\r\nContent-Length: 104857600\r\n\r\n");
    for (int64_t sent = 0; sent < kLargeBody; sent += static_cast<int64_t>(block.size()))
      if (!connection.send(block)) return;
  });
  return server;
}

LoopbackHttpServer& smallServer() {
  static LoopbackHttpServer server([](LoopbackHttpServer::Connection& connection) {
    // The 13-byte body is what fetchSmallTexts checks each reply's length against.
    connection.send("HTTP/1.0 200 OK\r\nContent-Length: 13\r\n\r\nHello, world!");
  });
  return server;
}

std::string url(int port, const char* path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

std::string scratchFile() { return vxl::platform::temporaryFolder() + "vxl_net_bench.bin"; }

// --fail turns HTTP errors into a non-zero exit and the output is discarded, so only a clean curl
// run returns true; --http1.0 matches the servers' HTTP/1.0 replies.
bool runCurl(const std::string& arguments) {
  return std::system(("curl --silent --fail --http1.0 " + arguments + " >/dev/null").c_str()) == 0;
}

void fetchLargeBodyToFile(benchmark::State& state) {
  int port = largeServer().port();
  std::string file = scratchFile();
  // Any result other than 1 marks the run as failed.
  for (auto _ : state)
    if (vxl::fetchToFile("127.0.0.1", "/large", port, file.c_str()) != 1) state.SkipWithError("fetch failed");
  // Bytes per iteration times iterations, reported as a throughput.
  state.SetBytesProcessed(state.iterations() * kLargeBody);
  std::remove(file.c_str());
}
BENCHMARK(fetchLargeBodyToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void curlLargeBodyToFile(benchmark::State& state) {
  int port = largeServer().port();
  std::string file = scratchFile();
  // curl writes the body to the same scratch file, so both large-body benchmarks pay the same disk
  // writes.
  for (auto _ : state)
    if (!runCurl("--output " + file + " " + url(port, "/large"))) state.SkipWithError("curl failed or is missing");
  state.SetBytesProcessed(state.iterations() * kLargeBody);
  std::remove(file.c_str());
}
BENCHMARK(curlLargeBodyToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void fetchSmallTexts(benchmark::State& state) {
  int port = smallServer().port();
  for (auto _ : state)
    for (int i = 0; i < kSmallFetches; ++i)
      if (vxl::fetchToText("127.0.0.1", "/small", port, 100).length != 13) state.SkipWithError("fetch failed");
  state.counters["requests"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSmallFetches,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(fetchSmallTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

// One curl process fetches all 1,000 URLs, so its start is paid once.
void curlSmallTexts(benchmark::State& state) {
  int port = smallServer().port();
  // curl's URL globbing expands [1-1000] into /small1 to /small1000; the single quotes keep the
  // shell from reading the brackets, and the handler answers every connection alike.
  std::string urls = "'" + url(port, ("/small[1-" + std::to_string(kSmallFetches) + "]").c_str()) + "'";
  for (auto _ : state)
    if (!runCurl(urls)) state.SkipWithError("curl failed or is missing");
  state.counters["requests"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSmallFetches,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(curlSmallTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

// A text goes out through one slot and comes back through the other.
void tcpRoundTrip(benchmark::State& state) {
  // Paired with networkStop on both the early return and the normal end.
  vxl::networkStart();
  int32_t port = 0;
  int32_t listener = -1;
  // The loop steps port once more after a listen succeeds, so the next line steps back: a listener
  // on 47000 leaves port at 47101, reset to 47000.
  for (port = 47000; port < 65000 && listener < 0; port += 101) listener = vxl::listenTcp(port);
  port -= 101;
  int32_t client = vxl::connectTcp("127.0.0.1", port);
  int32_t server = -1;
  int32_t peer = 0;
  // A negative result is retried, up to a million times, until a connection is accepted.
  for (int tries = 0; server < 0 && tries < 1000000; ++tries) server = vxl::acceptConnection(listener, peer);
  if (listener < 0 || client < 0 || server < 0) {
    state.SkipWithError("no connection");
    vxl::networkStop();
    return;
  }
  vxl::TextValue ping = "ping 0123456789";
  vxl::TextValue received;
  for (auto _ : state) {
    vxl::sendText(client, ping);
    // Spins until receiveText returns something other than -2, so each half of the round trip
    // waits for its data.
    while (vxl::receiveText(server, received, 64) == -2) {
    }
    // The server slot echoes what it received, so the client's read completes the round trip.
    vxl::sendText(server, received);
    while (vxl::receiveText(client, received, 64) == -2) {
    }
  }
  state.counters["round trips"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  vxl::networkStop();
}
BENCHMARK(tcpRoundTrip)->UseRealTime();

}  // namespace
