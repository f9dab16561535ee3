// The session server on 127.0.0.1: messages relayed per second to clients
// that all broadcast, and the one-way latency of a message from one client
// through the server to another (median and 99th percentile).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "net/net_session.h"
#include "tests/net/raw_session_client.h"

namespace {

using vxl::testing::RawSessionClient;
namespace type = vxl::net::packet_type;

// Tries ports from 43000 in steps of 61 until host succeeds; port stays 0 if no port in the range
// could be hosted.
struct HostedSession {
  vxl::net::NetSession session;
  int port = 0;
  HostedSession() {
    for (port = 43000; port < 60000; port += 61)
      if (session.host(port)) return;
    port = 0;
  }
};

void relayBroadcasts(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  constexpr int kMessages = 500;
  HostedSession host;
  std::vector<std::unique_ptr<RawSessionClient>> players;
  std::vector<uint16_t> ids;
  for (int i = 0; i < clients; ++i) {
    players.push_back(std::make_unique<RawSessionClient>(host.port));
    // Each client joins before timing starts, and the id it gets back is the sender id on its
    // messages.
    ids.push_back(static_cast<uint16_t>(players.back()->join("p")));
  }
  int64_t relayed = 0;
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
      threads.emplace_back([&, i] {
        std::thread sender([&] {
          for (int n = 0; n < kMessages; ++n) players[i]->send(type::message, 65535, ids[i], "relay me");
        });
        // Every client expects every other client's messages: with 4 clients each reads 1,500, and
        // the iteration counts 4 × 3 × 500 = 6,000 relayed.
        for (int n = 0; n < (clients - 1) * kMessages; ++n)
          if (!players[i]->read(5000)) break;
        sender.join();
      });
    for (std::thread& thread : threads) thread.join();
    relayed += static_cast<int64_t>(clients) * (clients - 1) * kMessages;
  }
  state.counters["relayed"] = benchmark::Counter(static_cast<double>(relayed), benchmark::Counter::kIsRate);
}
BENCHMARK(relayBroadcasts)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

void oneWayLatency(benchmark::State& state) {
  HostedSession host;
  RawSessionClient sender(host.port);
  RawSessionClient receiver(host.port);
  uint16_t from = static_cast<uint16_t>(sender.join("sender"));
  uint16_t to = static_cast<uint16_t>(receiver.join("receiver"));
  std::vector<double> microseconds;
  for (auto _ : state) {
    // The clock spans the send and the receiver's read, the whole path through the server.
    auto start = std::chrono::steady_clock::now();
    sender.send(type::message, to, from, "ping");
    if (!receiver.read(5000)) state.SkipWithError("lost");
    microseconds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(microseconds.begin(), microseconds.end());
  if (!microseconds.empty()) {
    // With the fixed 5,000 iterations the median is element 2,500 and the 99th percentile element
    // 4,950 of the sorted times.
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
  }
}
BENCHMARK(oneWayLatency)->Iterations(5000)->UseRealTime();

}  // namespace
