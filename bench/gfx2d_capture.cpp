// Capture costs at 640 x 480 on the machine's OpenGL: grab sprite of the
// whole window (the alpha-channel copy and the keyed read-back), save screen
// to BMP and to PNG, and a frame drawn through an offscreen surface. Run it
// under an X display (scripts/with-display).

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <vxl/core.h>
#include <vxl/gfx2d.h>

#include "bench/bench_window.h"
#include "gfx2d/screen_capture.h"

namespace {

constexpr int grabSlot = 10;
constexpr int surfaceSlot = 11;

vxl::OpenGLDodureda* window() {
  static vxl::OpenGLDodureda* renderer = vxl::bench::openUnlimitedWindow();
  return renderer;
}

// A picture with some variety, so the PNG compressor has work to do.
void drawScene() {
  for (int i = 0; i < 48; ++i)
    vxl::drawRectangle(i * 13 % 640, i * 29 % 480, 40 + i * 3, 30 + i * 2, (i * 0x3A5F17) & 0xFFFFFF);
  for (int y = 0; y < 480; y += 7) vxl::drawLine(0, y, 639, 479 - y, y * 0x010203);
}

std::string scratchName(const char* extension) {
  return (std::filesystem::temp_directory_path() / (std::string("vxl-capture-bench") + extension)).string();
}

void BM_GrabSprite(benchmark::State& state) {
  if (!window()) return state.SkipWithError("no display");
  vxl::pretendNoAlphaBits(state.range(0) != 0);
  drawScene();
  for (auto _ : state) {
    vxl::grabSprite(grabSlot, 0, 0, 640, 480);
    glFinish();
  }
  vxl::pretendNoAlphaBits(false);
  GLint alphaBits = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  state.SetLabel(state.range(0) || alphaBits == 0 ? "keyed read-back" : "copy with the window's alpha");
}
BENCHMARK(BM_GrabSprite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveScreen(benchmark::State& state) {
  if (!window()) return state.SkipWithError("no display");
  const std::string name = scratchName(state.range(0) ? ".png" : ".bmp");
  drawScene();
  vxl::presentFrame();
  for (auto _ : state) {
    if (!vxl::saveScreen(name.c_str())) return state.SkipWithError("save failed");
  }
  state.SetLabel(state.range(0) ? "PNG" : "BMP");
  std::filesystem::remove(name);
}
BENCHMARK(BM_SaveScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawThroughSurface(benchmark::State& state) {
  if (!window()) return state.SkipWithError("no display");
  vxl::createSurface(0, surfaceSlot, 640, 480);
  for (auto _ : state) {
    vxl::useSurface(0);
    drawScene();
    vxl::useSurface(-1);
    vxl::drawSprite(surfaceSlot, 0, 0);
    glFinish();
  }
}
BENCHMARK(BM_DrawThroughSurface)->Unit(benchmark::kMillisecond);

}  // namespace
