// Frame pacing on the real clock: the time from one swap-and-wait to the
// next in a loop that draws nothing, at 60 frames per second and at the
// 2 ms floor of a frame rate of 0, and the processor time an empty frame
// costs the whole process (waiting included). Run it under an X display.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/frame_clock.h"
#include "core/renderer.h"

namespace {

void pacing(benchmark::State& state) {
  setenv("VXL_NO_MESSAGE_BOX", "1", 0);
  vxl::initTimerSource();
  vxl::OpenGLDodureda renderer;
  if (!renderer.openWindow(320, 240, 0, static_cast<int32_t>(state.range(0)), 0)) {
    state.SkipWithError("no window");
    return;
  }
  renderer.swapAndWait(nullptr);
  std::vector<double> intervals;
  timespec cpuStart;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
  double last = vxl::now();
  for (auto _ : state) {
    renderer.swapAndWait(nullptr);
    const double t = vxl::now();
    intervals.push_back(t - last);
    last = t;
  }
  timespec cpuEnd;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
  const double cpuMs = (cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 + (cpuEnd.tv_nsec - cpuStart.tv_nsec) * 1e-6;
  double sum = 0, squares = 0, worst = 0;
  for (double i : intervals) sum += i, worst = std::max(worst, i);
  const double mean = sum / intervals.size();
  for (double i : intervals) squares += (i - mean) * (i - mean);
  state.counters["mean_ms"] = mean;
  state.counters["stddev_ms"] = std::sqrt(squares / intervals.size());
  state.counters["max_ms"] = worst;
  std::vector<double> deviations;
  for (double i : intervals) deviations.push_back(std::fabs(i - renderer.frameInterval));
  std::sort(deviations.begin(), deviations.end());
  state.counters["p99_dev_ms"] = deviations[deviations.size() * 99 / 100];
  state.counters["cpu_ms_per_frame"] = cpuMs / intervals.size();
}

BENCHMARK(pacing)->Arg(60)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pacing)->Arg(0)->Iterations(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
