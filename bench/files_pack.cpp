// A 4 MB media file read three ways: resolved from a pack and unpacked into
// memory (fast and best compression), and read from a plain disk file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/byte_stream.h"
#include "files/pack_resolver.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "tools/pack_writer.h"

namespace {

using namespace vxl;

constexpr size_t kEntrySize = 4 * 1024 * 1024;

// Image-like bytes: smooth rows with some noise, compressing about 2:1.
std::vector<uint8_t> mediaBytes() {
  // Seeded with 7, so every run and both pack benchmarks compress the same bytes and packed_MB
  // stays comparable.
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(kEntrySize);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>((i % 4096) / 16 + (random() % 8 == 0 ? random() : 0));
  return bytes;
}

std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = platform::temporaryFolder() + name;
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before its path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

void resolveFromPack(benchmark::State& state, PackCompression compression) {
  std::vector<uint8_t> bytes = mediaBytes();
  std::vector<uint8_t> pack = buildPack({{"level.bin", bytes}}, compression, true);
  PackResolver resolver;
  setPack(resolver, writeFile("vxl-bench.pak", pack));
  for (auto _ : state) {
    ResolvedFile file = resolveFile(resolver, "level.bin", true);
    if (!file) state.SkipWithError("the entry was not found");
    benchmark::DoNotOptimize(resolver.block->data());
  }
  releaseResult(resolver);
  // Counts the unpacked 4 MB entry per iteration, not the packed size, so both compressions and
  // the disk read report in the same unit.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize));
  state.counters["packed_MB"] = static_cast<double>(pack.size()) / (1024 * 1024);
  std::remove((platform::temporaryFolder() + "vxl-bench.pak").c_str());
}

void BM_ResolvePackEntryFast(benchmark::State& state) { resolveFromPack(state, PackCompression::fast); }
void BM_ResolvePackEntryBest(benchmark::State& state) { resolveFromPack(state, PackCompression::best); }

void BM_ReadDiskFile(benchmark::State& state) {
  std::string path = writeFile("vxl-bench.bin", mediaBytes());
  std::vector<uint8_t> target(kEntrySize);
  for (auto _ : state) {
    // Made inside the loop so each iteration opens the file afresh. The read length is the file's
    // size, which fits target because the file holds exactly kEntrySize bytes.
    ByteStream stream;
    if (!stream.open(path) || !stream.read(target.data(), stream.size())) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize));
  std::remove(path.c_str());
}

BENCHMARK(BM_ResolvePackEntryFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolvePackEntryBest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDiskFile)->Unit(benchmark::kMillisecond);

}  // namespace
