#pragma once
// Growable vertex arrays of the drawing commands, reused without shrinking.

#include <algorithm>
#include <cstdint>
#include <memory>

namespace vxl {

// The capacity a list of `count` elements moves to when count + 1 reaches
// its capacity: 512 when that suffices, else the next multiple of 128 above.
inline int32_t grownCapacity(int32_t count) {
  return 512 >= count + 1 ? 512 : 128 * ((count + 1) / 128 + 1);
}

template <int FloatsPerVertex>
struct VertexList {
  static constexpr int stride = FloatsPerVertex * static_cast<int>(sizeof(float));
  std::unique_ptr<float[]> storage;
  int32_t count = 0;
  int32_t capacity = 0;

  // Makes room for `wanted` vertices in one step.
  void reserveFor(int32_t wanted) {
    if (capacity <= wanted) growTo(grownCapacity(std::max(count, wanted)));
  }
  float* append() {
    if (count + 1 >= capacity) growTo(grownCapacity(count));
    return &storage[static_cast<size_t>(count++) * FloatsPerVertex];
  }
  float* data() { return storage.get(); }

 private:
  void growTo(int32_t bigger) {
    std::unique_ptr<float[]> moved(new float[static_cast<size_t>(bigger) * FloatsPerVertex]);
    std::copy_n(storage.get(), static_cast<size_t>(count) * FloatsPerVertex, moved.get());
    storage = std::move(moved);
    capacity = bigger;
  }
};

using PolygonBuffer = VertexList<8>;     // x, y, s, t, red, green, blue, alpha
using TextVertexBuffer = VertexList<5>;  // x, y, z, s, t

// The drawing commands' two buffers, created empty at start and freed at exit.
PolygonBuffer& polygonBuffer();
TextVertexBuffer& textVertexBuffer();

}  // namespace vxl
