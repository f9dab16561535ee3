// The demo's own loop on the real runtime (window, sprite strip, present
// frame): frames and glyphs drawn per second with the frame limit lifted, at
// the start and with 10,000 glyphs accumulated, and the processor time a
// frame takes at the demo's 60 frames per second.

#include <benchmark/benchmark.h>
#include <time.h>

#include <vxl/core.h>
#include <vxl/files.h>
#include <vxl/values.h>

#include "app/glyph_rain.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "runtime/startup.h"

namespace {

using namespace vxl;

// Starts the runtime once, as the demo program would, and sets the demo up
// from the folder holding its Media directory.
bool startDemoRuntime() {
  static const bool started = [] {
    glyphRainSettings(runtime.settings);
    if (!startUp(true)) return false;
    setCurrentDirectory(VXL_DEMO_FOLDER);
    GlyphRain setUp;
    startGlyphRain(setUp);
    return true;
  }();
  return started;
}

// Glyphs as they pile up in a long run: those that drew acceleration 0 stay
// at the top for ever.
void accumulateGlyphs(GlyphRain& rain, int count) {
  Glyph glyph;
  glyph.y = kGlyphStartY;
  for (int i = 0; i < count; ++i) {
    glyph.x = (i % kGlyphColumns) * kGlyphWidth;
    glyph.frame = randomRange(kLastGlyphFrame);
    appendElement(rain.glyphs, glyph);
  }
}

double processCpuMilliseconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// `frameRate` 0 lifts the frame limit; otherwise the demo's own pacing.
void BM_GlyphRainLoop(benchmark::State& state, int accumulated, int frameRate) {
  if (!startDemoRuntime()) {
    state.SkipWithError("the runtime could not start (no display?)");
    return;
  }
  runtime.renderer->frameInterval = frameRate > 0 ? 1000.0 / frameRate : 0;
  GlyphRain rain;
  screenSize(rain.viewWidth, rain.viewHeight);
  accumulateGlyphs(rain, accumulated);
  rain.nextSpawnTime = sinceStartTimer();

  GlyphRainCommands commands = runtimeGlyphRainCommands();
  int64_t drawn = 0;
  commands.drawGlyph = [&drawn, draw = commands.drawGlyph](double x, double y, double frame) {
    ++drawn;
    draw(x, y, frame);
  };
  const double cpuStart = processCpuMilliseconds();
  for (auto _ : state) {
    rain.runFrame(commands);
    presentFrame();
  }
  state.counters["cpu_ms_per_frame"] = (processCpuMilliseconds() - cpuStart) / static_cast<double>(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(drawn),
                                                  benchmark::Counter::kIsRate);
  state.counters["glyphs_at_end"] = dimensionSize(rain.glyphs, 0);
}

BENCHMARK_CAPTURE(BM_GlyphRainLoop, start, 0, 0)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlyphRainLoop, after_10000_glyphs, 10000, 0)
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// The demo as it runs, at 60 frames per second: the processor time a frame
// takes shows what is left to spare.
BENCHMARK_CAPTURE(BM_GlyphRainLoop, after_10000_glyphs_at_60_fps, 10000, 60)
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
