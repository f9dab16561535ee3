// Mesh drawing throughput: a 10,000-triangle mesh drawn 100 times a frame in
// a 640 x 480 window, as triangles per second. Frame 0 unlit and lit (the
// static buffer object), two frames blended unlit and lit (rebuilt on the
// CPU and streamed every draw), and beside them a bare vertex-array program
// drawing the same triangles from a buffer object of positions alone. Each
// iteration is one frame, finished with glFinish. Run it under an X display
// (scripts/with-display).

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <vxl/gfx3d.h>

#include "bench/bench_window.h"
#include "core/gl_extensions.h"
#include "gfx3d/ddd_format.h"
#include "gfx3d/engine.h"

namespace {

constexpr int kColumns = 100, kRows = 50;  // quads: 10,000 triangles
constexpr int kTriangles = kColumns * kRows * 2;
constexpr int kDrawsPerFrame = 100;
constexpr double kSlot = 1;

vxl::MeshVertex vertex(float x, float y, float z) {
  vxl::MeshVertex v{};
  v.position[0] = x, v.position[1] = y, v.position[2] = z;
  v.normal[2] = 1;
  v.texture[0] = x, v.texture[1] = y;
  v.setColour(0xFFFFFF);
  return v;
}

// A grid of 2 x 1 units, slightly domed in the second frame, as
// independent triangles.
std::vector<vxl::MeshVertex> grid(float dome) {
  std::vector<vxl::MeshVertex> out;
  auto at = [&](int c, int r) {
    const float x = -1 + 2.0f * c / kColumns, y = -0.5f + 1.0f * r / kRows;
    return vertex(x, y, dome * (1 - x * x) * (1 - 4 * y * y));
  };
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      for (const auto& [dc, dr] : {std::pair{0, 0}, {1, 0}, {1, 1}}) out.push_back(at(c + dc, r + dr));
      for (const auto& [dc, dr] : {std::pair{0, 0}, {1, 1}, {0, 1}}) out.push_back(at(c + dc, r + dr));
    }
  return out;
}

bool setUp() {
  static bool ready = [] {
    if (!vxl::bench::openUnlimitedWindow()) return false;
    vxl::runtime.engine3D = new vxl::Dodureda3D(vxl::runtime.renderer);
    vxl::MeshObjectX mesh;
    for (float dome : {0.0f, 0.3f}) {
      vxl::MeshFrame& frame = mesh.frames.append(vxl::MeshFrame());
      for (const vxl::MeshVertex& v : grid(dome)) frame.source.append(v);
    }
    vxl::rebuildPalette(mesh);
    const std::vector<uint8_t> bytes = vxl::encodeDdd(mesh);
    const std::string path = (std::filesystem::temp_directory_path() / "vxl-bench-grid.ddd").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return vxl::loadObject(path.c_str(), kSlot) && vxl::countTriangles(kSlot) == kTriangles;
  }();
  return ready;
}

void beginFrame(bool lit) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vxl::enter3DMode(1, 100, 60);
  if (lit) vxl::setLight(0, 0xFFFFFF, 2, 2, 0, 0, 0, 0, 120);
}

void count(benchmark::State& state) {
  state.counters["triangles_per_second"] = benchmark::Counter(
      static_cast<double>(kTriangles) * kDrawsPerFrame * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void drawMeshes(benchmark::State& state, bool lit, bool blended) {
  if (!setUp()) {
    state.SkipWithError("no window or no mesh");
    return;
  }
  for (auto _ : state) {
    beginFrame(lit);
    for (int i = 0; i < kDrawsPerFrame; ++i) {
      vxl::move3D(0, 0, -4);
      if (blended)
        vxl::drawObjectAnimated(kSlot, 0, 1, 0.5, 0);
      else
        vxl::drawObject(kSlot, 0);
    }
    glFinish();
  }
  vxl::setLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  count(state);
}

void staticUnlit(benchmark::State& state) { drawMeshes(state, false, false); }
void staticLit(benchmark::State& state) { drawMeshes(state, true, false); }
void blendedUnlit(benchmark::State& state) { drawMeshes(state, false, true); }
void blendedLit(benchmark::State& state) { drawMeshes(state, true, true); }
BENCHMARK(staticUnlit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(staticLit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(blendedUnlit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(blendedLit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same triangles with the least a fixed-function program can do:
// positions only, in a buffer object, one glDrawArrays per copy.
void bareVertexArray(benchmark::State& state) {
  if (!setUp() || !vxl::glExtensions.glGenBuffersARB) {
    state.SkipWithError("no window or no buffer objects");
    return;
  }
  const vxl::GlExtensions& e = vxl::glExtensions;
  std::vector<float> positions;
  for (const vxl::MeshVertex& v : grid(0)) positions.insert(positions.end(), v.position, v.position + 3);
  GLuint buffer = 0;
  e.glGenBuffersARB(1, &buffer);
  e.glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
  e.glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(positions.size() * sizeof(float)),
                    positions.data(), GL_STATIC_DRAW_ARB);
  for (auto _ : state) {
    beginFrame(false);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    for (int i = 0; i < kDrawsPerFrame; ++i) {
      glPushMatrix();
      glTranslatef(0, 0, -4);
      glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
      glPopMatrix();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
  }
  e.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  e.glDeleteBuffersARB(1, &buffer);
  count(state);
}
BENCHMARK(bareVertexArray)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
