// The sound mixer: its cost per voice per second of audio, and the time from
// a play to the first sample of the sound in the device's buffer.
//
// The latency benchmark opens an audio output; without one set in the
// environment it uses SDL's disk driver writing to /dev/null, which paces
// its buffers in real time like a sound card.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "sound/mixer.h"
#include "sound/sound_device.h"

namespace {

using namespace vxl;

std::vector<int16_t> noise(size_t frames) {
  std::vector<int16_t> out(frames * 2);
  uint32_t x = 12345;
  for (int16_t& s : out) s = static_cast<int16_t>((x = x * 1664525u + 1013904223u) >> 20);
  return out;
}

// Mixes one device buffer with `voices` voices playing.
void BM_MixVoices(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const uint32_t length = kDeviceRate * 10;
  static const std::vector<int16_t> samples = noise(length);
  Mixer mixer(kReachableSounds * kMaxCopies, kDeviceBufferFrames);
  std::vector<int16_t> out(kDeviceBufferFrames * 2);
  auto startAll = [&] {
    for (int v = 0; v < voices; ++v)
      mixer.start(v, samples.data() + (v * 997 % 1000) * 2, length - 1000, 0.01f + v % 10 * 0.01f, 0.02f);
  };
  startAll();
  int64_t mixed = 0;
  for (auto _ : state) {
    mixer.mix(out.data(), kDeviceBufferFrames);
    benchmark::DoNotOptimize(out.data());
    if ((mixed += kDeviceBufferFrames) > length - 2000) {
      state.PauseTiming();
      startAll();
      mixed = 0;
      state.ResumeTiming();
    }
  }
  const double audioSeconds = double(kDeviceBufferFrames) / kDeviceRate;
  using benchmark::Counter;
  // CPU seconds per second of audio: the share of one core.
  state.counters["core_share"] = Counter(audioSeconds, Counter::kIsIterationInvariantRate | Counter::kInvert);
  state.counters["core_share_per_voice"] =
      Counter(audioSeconds * voices, Counter::kIsIterationInvariantRate | Counter::kInvert);
}
BENCHMARK(BM_MixVoices)->Arg(64)->Arg(1024);

struct LatencyProbe {
  Mixer mixer{kReachableSounds * kMaxCopies, kDeviceBufferFrames};
  std::atomic<bool> armed{false};
  std::atomic<int64_t> heardAt{0};
};

int64_t nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The device's callback, noting when the played sound first reaches a buffer.
void fillAndWatch(void* user, int16_t* frames, int frameCount) {
  auto* probe = static_cast<LatencyProbe*>(user);
  probe->mixer.mix(frames, frameCount);
  if (!probe->armed.load(std::memory_order_acquire)) return;
  for (int i = 0; i < frameCount * 2; ++i)
    if (frames[i] != 0) {
      probe->heardAt.store(nowNanoseconds(), std::memory_order_release);
      probe->armed.store(false, std::memory_order_release);
      return;
    }
}

void BM_PlayToDeviceLatency(benchmark::State& state) {
  if (!std::getenv("SDL_AUDIODRIVER")) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }
  LatencyProbe probe;
  platform::AudioOutput* output = platform::openAudioOutput(kDeviceRate, kDeviceBufferFrames, fillAndWatch, &probe);
  if (!output) return state.SkipWithError("no audio output");
  const std::vector<int16_t> click(200 * 2, 1000);
  double worst = 0;
  int64_t round = 0;
  for (auto _ : state) {
    probe.heardAt.store(0);
    probe.armed.store(true, std::memory_order_release);
    const int64_t played = nowNanoseconds();
    probe.mixer.start(0, click.data(), 200, 1, 1);
    while (probe.heardAt.load(std::memory_order_acquire) == 0)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double seconds = (probe.heardAt.load() - played) * 1e-9;
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
    while (probe.mixer.playing(0)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Plays land at every point of the device's cycle.
    std::this_thread::sleep_for(std::chrono::microseconds(++round * 3700 % 23000));
  }
  platform::closeAudioOutput(output);
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["buffer_ms"] = 1e3 * kDeviceBufferFrames / kDeviceRate;
}
BENCHMARK(BM_PlayToDeviceLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
