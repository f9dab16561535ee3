// Drawing throughput: animation frames of 13 x 14 pixels from a 130 x 28
// strip, drawn per second on the machine's OpenGL with the frame limit off.
// Each iteration draws one frame's worth of sprites and presents it. Run it
// under an X display (scripts/with-display).

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <vxl/core.h>
#include <vxl/gfx2d.h>

#include "bench/bench_window.h"

namespace {

constexpr int stripSlot = 0;

// A 32-bit top-first BMP of the strip, each frame in its own colour.
std::string writeStrip() {
  const int w = 130, h = 28;
  std::vector<uint8_t> file{'B', 'M'};
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(54 + w * h * 4, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(w, 4);
  put(static_cast<uint32_t>(-h), 4);
  put(1, 2);
  put(32, 2);
  put(0, 24);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int frame = x / 13 + 10 * (y / 14);
      put(0x00102030u + frame * 0x000A0503u, 4);
    }
  }
  const auto path = std::filesystem::temp_directory_path() / "vxl-bench-strip.bmp";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  return path.string();
}

vxl::OpenGLDodureda* openRenderer() {
  static vxl::OpenGLDodureda* renderer = [] {
    vxl::OpenGLDodureda* made = vxl::bench::openUnlimitedWindow();
    if (made) vxl::loadAnimationStrip(writeStrip().c_str(), stripSlot, 13, 14);
    return made;
  }();
  return renderer;
}

void animationFrames(benchmark::State& state) {
  if (openRenderer() == nullptr) {
    state.SkipWithError("no window and GL context (is there an X display?)");
    return;
  }
  const int perFrame = static_cast<int>(state.range(0));
  int step = 0;
  for (auto _ : state) {
    for (int i = 0; i < perFrame; ++i) {
      const int frame = (i + step) % 20;
      vxl::drawAnimationFrame(stripSlot, frame, (i * 37) % 627, (i * 53 + step) % 466);
    }
    vxl::presentFrame();
    ++step;
  }
  state.SetItemsProcessed(state.iterations() * perFrame);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
}
BENCHMARK(animationFrames)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The side-by-side workload: a 300 x 500 window, the frames at fixed
// pseudo-random positions from one pool (the same generator and formulas as
// the comparison programs), frame limit off. Arguments: sprites per frame,
// window side (1 x 1 leaves only the cost of submitting the sprites).
struct Placed {
  int x, y, frame;
};

const std::vector<Placed>& pool() {
  static const std::vector<Placed> placed = [] {
    std::vector<Placed> out(65536);
    uint32_t s = 12345u;
    auto next = [&] {
      s = s * 1664525u + 1013904223u;
      return s >> 16;
    };
    for (Placed& p : out) {
      p.x = static_cast<int>(next() % (300 - 13 + 1));
      p.y = static_cast<int>(next() % (500 - 14 + 1));
      p.frame = static_cast<int>(next() % 20);
    }
    return out;
  }();
  return placed;
}

double processCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void sideBySide(benchmark::State& state) {
  const int perFrame = static_cast<int>(state.range(0));
  const bool tiny = state.range(1) == 1;
  vxl::OpenGLDodureda* renderer = openRenderer();
  if (renderer == nullptr) {
    state.SkipWithError("no window and GL context (is there an X display?)");
    return;
  }
  auto setWindowSize = [renderer](int w, int h) {
    renderer->screenWidth = w;
    renderer->screenHeight = h;
    renderer->setWindowed();
    vxl::presentFrame();
  };
  setWindowSize(tiny ? 1 : 300, tiny ? 1 : 500);
  const std::vector<Placed>& placed = pool();
  int64_t frame = 0;
  const double cpuStart = processCpuSeconds();
  for (auto _ : state) {
    for (int i = 0; i < perFrame; ++i) {
      const Placed& p = placed[(frame * 7919 + i) % 65536];
      vxl::drawAnimationFrame(stripSlot, p.frame, p.x, p.y);
    }
    vxl::presentFrame();
    ++frame;
  }
  const double cpu = processCpuSeconds() - cpuStart;
  setWindowSize(640, 480);
  state.SetItemsProcessed(state.iterations() * perFrame);
  state.counters["sprites_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * perFrame, benchmark::Counter::kIsRate);
  state.counters["cpu_ms_per_frame"] = cpu * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(sideBySide)
    ->ArgNames({"sprites", "side"})
    ->Args({2000, 300})
    ->Args({20000, 300})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
