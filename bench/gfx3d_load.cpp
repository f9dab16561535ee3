// Loading a 100,000-triangle .ddd mesh: the time from file to a slot ready
// to draw (triangles built, bounds computed), and the bytes the slot then
// holds per triangle. Two files: independent triangles, and the same count
// as strips (a grid of 100 strips).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <vxl/gfx3d.h>

#include "core/runtime_state.h"
#include "gfx3d/ddd_format.h"
#include "gfx3d/engine.h"

namespace {

// Both generators size their vertex lists from this: 300,000 vertices for the independent file,
// and 100 strips of 1,002 vertices for the strip file.
constexpr int32_t kTriangles = 100000;

// Writes the mesh of `frame` (one frame) as a .ddd file and returns its path.
std::string writeMesh(const char* name, const std::vector<vxl::MeshVertex>& frame) {
  vxl::MeshObjectX mesh;
  vxl::MeshFrame& f = mesh.frames.append(vxl::MeshFrame());
  f.source.reserve(static_cast<int32_t>(frame.size()) + 1);
  for (const vxl::MeshVertex& v : frame) f.source.append(v);
  vxl::rebuildPalette(mesh);
  const std::vector<uint8_t> bytes = vxl::encodeDdd(mesh);
  // The file goes to the system temporary folder under a fixed name, so each run rewrites the same
  // file.
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the path is handed to any loader.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

vxl::MeshVertex vertex(float x, float y, float z, int32_t colour) {
  vxl::MeshVertex v{};
  v.position[0] = x, v.position[1] = y, v.position[2] = z;
  v.normal[2] = 1;
  // Texture coordinates are the position over 100, so x up to 500 on the triangle grid maps to u
  // up to 5.
  v.texture[0] = x / 100, v.texture[1] = y / 100;
  v.setColour(colour);
  return v;
}

std::string independentTriangles() {
  std::vector<vxl::MeshVertex> frame;
  for (int32_t t = 0; t < kTriangles; ++t) {
    // The grid is 500 columns by 200 rows; t = 501 gives the triangle at x = 1, y = 1, the
    // lower-left half of that unit square.
    const float x = static_cast<float>(t % 500), y = static_cast<float>(t / 500);
    frame.push_back(vertex(x, y, 0, 0xFFFFFF));
    frame.push_back(vertex(x + 1, y, 0, 0xFFFFFF));
    frame.push_back(vertex(x, y + 1, 0, 0xFFFFFF));
  }
  return writeMesh("vxl-bench-triangles.ddd", frame);
}

std::string strips() {
  std::vector<vxl::MeshVertex> frame;
  const int32_t rows = 100, perRow = kTriangles / rows;  // 1,000 triangles a strip
  for (int32_t r = 0; r < rows; ++r) {
    // Each strip opens with a vertex at the origin whose colour is vxl::stripMarker.
    frame.push_back(vertex(0, 0, 0, vxl::stripMarker));
    // perRow / 2 + 1 = 501 pairs give 1,002 vertices, alternating rows r and r + 1 at the same x
    // so the strip zig-zags along the row.
    for (int32_t i = 0; i < perRow / 2 + 1; ++i) {
      frame.push_back(vertex(static_cast<float>(i), static_cast<float>(r), 0, 0xFFFFFF));
      frame.push_back(vertex(static_cast<float>(i), static_cast<float>(r + 1), 0, 0xFFFFFF));
    }
  }
  return writeMesh("vxl-bench-strips.ddd", frame);
}

template <typename T>
size_t heldBytes(const vxl::GrowableList<T>& list) {
  // Capacity rather than length, so spare room a list has reserved counts as held bytes.
  return static_cast<size_t>(list.capacity()) * sizeof(T);
}

void loadMesh(benchmark::State& state, const std::string& path) {
  // The engine is made once and kept in the runtime, shared by both benchmarks.
  if (!vxl::runtime.engine3D) vxl::runtime.engine3D = new vxl::Dodureda3D(nullptr);
  const vxl::TextValue name(path.c_str());
  for (auto _ : state) {
    // Each iteration loads the file into slot 1 again; only these loads are timed, and the sizes
    // below are read from the slot as the last load left it.
    if (!vxl::loadObject(name, 1)) state.SkipWithError("the mesh did not load");
  }
  vxl::ObjectSlot& slot = *vxl::runtime.engine3D->slot(1);
  size_t bytes = 0;
  for (auto& mesh : slot.meshes) {
    bytes += sizeof(vxl::MeshObjectX) + heldBytes(mesh->frames) + heldBytes(mesh->currentFrame) +
             heldBytes(mesh->palette);
    for (const vxl::MeshFrame& frame : mesh->frames) bytes += heldBytes(frame.source) + heldBytes(frame.triangles);
  }
  const double triangles = vxl::countTriangles(1);
  state.counters["triangles"] = triangles;
  state.counters["bytes_per_triangle"] = static_cast<double>(bytes) / triangles;
  state.counters["file_bytes_per_triangle"] = static_cast<double>(std::filesystem::file_size(path)) / triangles;
  // kIsRate divides triangles times iterations by the elapsed time.
  state.counters["triangles_per_second"] =
      benchmark::Counter(triangles * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void loadIndependentTriangles(benchmark::State& state) {
  // The static makes the file be written once, on the first call, before loadMesh starts timing.
  static const std::string path = independentTriangles();
  loadMesh(state, path);
}
BENCHMARK(loadIndependentTriangles)->Unit(benchmark::kMillisecond);

void loadStrips(benchmark::State& state) {
  static const std::string path = strips();
  loadMesh(state, path);
}
BENCHMARK(loadStrips)->Unit(benchmark::kMillisecond);

}  // namespace
