// Text output throughput with the built-in font: lines of 40 characters
// drawn per second on the machine's OpenGL, and the cost of building the
// quads alone (a line written off screen is still built and sent). Run it
// under an X display (scripts/with-display).

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <string>

#include <vxl/core.h>
#include <vxl/gfx2d.h>

#include "bench/bench_window.h"
#include "gfx2d/font.h"

namespace {

vxl::OpenGLDodureda* openRenderer() {
  static vxl::OpenGLDodureda* renderer = [] {
    vxl::OpenGLDodureda* made = vxl::bench::openUnlimitedWindow();
    if (made) vxl::loadBuiltInFont(0);
    return made;
  }();
  return renderer;
}

const vxl::TextValue line("The quick brown fox jumps over the lazy ");

// 50 lines of 40 glyphs fill the 640 x 480 screen; one frame per iteration.
void BM_ScreenOfText(benchmark::State& state) {
  if (openRenderer() == nullptr) return state.SkipWithError("no window and GL context");
  for (auto _ : state) {
    for (int row = 0; row < 50; ++row) vxl::printText(line, 0, row * 9.5);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * 50 * line.length);
}
BENCHMARK(BM_ScreenOfText)->Unit(benchmark::kMillisecond);

// One line drawn outside the viewport: the per-call cost without filling.
void BM_OneLineClipped(benchmark::State& state) {
  if (openRenderer() == nullptr) return state.SkipWithError("no window and GL context");
  for (auto _ : state) vxl::printText(line, -10000, -10000);
  glFinish();
  state.SetItemsProcessed(state.iterations() * line.length);
}
BENCHMARK(BM_OneLineClipped);

// A text of 100,000 bytes drawn off screen: the vertex buffer grows to fit
// the whole text at once, so even the first call stays cheap.
void BM_LongText(benchmark::State& state) {
  if (openRenderer() == nullptr) return state.SkipWithError("no window and GL context");
  std::string bytes(100000, 'x');
  const vxl::TextValue text(bytes.c_str());
  for (auto _ : state) vxl::printText(text, -10000, -10000);
  glFinish();
  state.SetItemsProcessed(state.iterations() * text.length);
}
BENCHMARK(BM_LongText)->Unit(benchmark::kMillisecond);

}  // namespace
