// Per-call cost of the keyboard commands that a program may call many times
// a frame: the key-state command reads the keyboard each time, the character
// command scans every key code.

#include <benchmark/benchmark.h>

#include <vxl/input.h>

#include "core/runtime_state.h"
#include "input/input_devices.h"
#include "platform/input_injection.h"
#include "platform/video.h"

namespace {

using namespace vxl;

bool startInput() {
  static const bool started = [] {
    if (!platform::initialiseVideo()) return false;
    void* window = platform::createWindow(320, 240, 0);
    if (!window) return false;
    platform::showWindow(window);
    runtime.input = new InputDevices;
    return runtime.input->initialise(window, false);
  }();
  return started;
}

void BM_KeyState(benchmark::State& state) {
  if (!startInput()) return state.SkipWithError("no display");
  for (auto _ : state) benchmark::DoNotOptimize(keyState(57));
}
BENCHMARK(BM_KeyState);

void BM_CharacterWithKeyHeld(benchmark::State& state) {
  if (!startInput()) return state.SkipWithError("no display");
  platform::injectKey(runtime.input->window(), 211, true);  // Delete: scanned, gives none
  for (auto _ : state) benchmark::DoNotOptimize(keyCharacter());
  platform::injectKey(runtime.input->window(), 211, false);
}
BENCHMARK(BM_CharacterWithKeyHeld);

// A held letter is looked up in the window system's keyboard map, kept until
// the window system reports a new layout, with the current layout group read
// on every call.
void BM_CharacterWithLetterHeld(benchmark::State& state) {
  if (!startInput()) return state.SkipWithError("no display");
  platform::injectKey(runtime.input->window(), keyA, true);
  for (auto _ : state) benchmark::DoNotOptimize(keyCharacter());
  platform::injectKey(runtime.input->window(), keyA, false);
}
BENCHMARK(BM_CharacterWithLetterHeld);

void BM_MouseAxis(benchmark::State& state) {
  if (!startInput()) return state.SkipWithError("no display");
  for (auto _ : state) benchmark::DoNotOptimize(mouseAxis(0));
}
BENCHMARK(BM_MouseAxis);

}  // namespace
