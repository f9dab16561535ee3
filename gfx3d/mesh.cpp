// Building triangles from groups, the palette pass and the frame bounds.

#include "gfx3d/mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/gl_extensions.h"

namespace vxl {

// Colourless values (-1 to -4) draw white; others unpack red from the low byte, so 0x00FF00 gives
// green 1 and red and blue 0.
void MeshVertex::setColour(int32_t value) {
  colour = value;
  if (isColourless(value)) {
    colourFloats[0] = colourFloats[1] = colourFloats[2] = 1.0f;
    return;
  }
  for (int k = 0; k < 3; ++k) colourFloats[k] = static_cast<float>((value >> (8 * k)) & 0xFF) / 255.0f;
}


int32_t countTriangles(const GrowableList<MeshVertex>& source) {
  int32_t count = 0;
  // This is the same walk appendTriangles makes, with an emitter that only counts, so both agree
  // on the triangle count.
  walkTriangles(source, [&](int32_t, int32_t, int32_t) { ++count; });
  return count;
}

void appendTriangles(const GrowableList<MeshVertex>& source, GrowableList<MeshVertex>& out) {
  // Counted first so that the list is allocated once.
  out.reserve(out.count() + 3 * countTriangles(source) + 1);
  walkTriangles(source, [&](int32_t a, int32_t b, int32_t c) {
    out.append(source[a]);
    out.append(source[b]);
    out.append(source[c]);
  });
}

void MeshObjectX::buildTriangles() {
  for (MeshFrame& frame : frames) {
    frame.triangles.clear();
    // The cached collision shape belongs to the old triangles, so it is dropped with them and
    // rebuilt by the next query.
    frame.collisionBounds.reset();
    appendTriangles(frame.source, frame.triangles);
  }
  // The draw buffer starts as a copy of frame 0's triangles, with the same spare element; with no
  // frames it stays empty.
  currentFrame.clear();
  if (!frames.empty()) {
    const GrowableList<MeshVertex>& first = frames[0].triangles;
    currentFrame.reserve(first.count() + 1);
    for (const MeshVertex& v : first) currentFrame.append(v);
  }
  // The flag reads the palette as it stands, so rebuildPalette has to run first for it to follow
  // new colours; plain white counts as no colour.
  hasVertexColours = 0;
  for (int32_t colour : palette)
    if (!isColourless(colour) && colour != 0xFFFFFF) hasVertexColours = 1;
}

void MeshObjectX::clear(bool full) {
  frames.release();
  currentFrame.release();
  normalsPresent = 0;
  tangentsPresent = 0;
  shadowData = 0;
  if (full) {
    palette.release();
    adjacency.release();
    facing.release();
  }
}

void MeshObjectX::releaseGlObjects(bool contextAlive) {
  if (contextAlive) {
    if (glExtensions.glDeleteBuffersARB && (buffers[0] || buffers[1]))
      glExtensions.glDeleteBuffersARB(2, buffers);
    if (paletteTexture) glDeleteTextures(1, &paletteTexture);
  }
  // The names are zeroed even when the context is gone, so the next draw generates fresh buffers
  // instead of binding the old names.
  buffers[0] = buffers[1] = 0;
  paletteTexture = 0;
}

void rebuildPalette(MeshObject& mesh) {
  mesh.palette.clear();
  std::unordered_map<int32_t, int32_t> places;
  for (MeshFrame& frame : mesh.frames)
    for (MeshVertex& v : frame.source) {
      // try_emplace keeps the first place a colour got, so repeats reuse it; the stored index
      // keeps only its low byte.
      auto [found, added] = places.try_emplace(v.colour, mesh.palette.count());
      if (added) mesh.palette.append(v.colour);
      v.paletteIndex = static_cast<uint32_t>(found->second) & 0xFF;
    }
}

void computeBounds(MeshObject& mesh) {
  // This reads the triangle lists, so it must follow buildTriangles, and a vertex shared by
  // several triangles counts once per triangle in the centre. Sums are kept in double, and an
  // empty frame gets centre 0 and radius 0.
  for (MeshFrame& frame : mesh.frames) {
    const auto& list = frame.triangles;
    double sum[3] = {0, 0, 0};
    for (const MeshVertex& v : list)
      for (int k = 0; k < 3; ++k) sum[k] += v.position[k];
    for (int k = 0; k < 3; ++k) frame.centre[k] = list.empty() ? 0.0f : static_cast<float>(sum[k] / list.count());
    float largest = 0;
    for (const MeshVertex& v : list) {
      float squared = 0;
      for (int k = 0; k < 3; ++k) {
        const float d = v.position[k] - frame.centre[k];
        squared += d * d;
      }
      if (squared > 1e-7f) largest = std::max(largest, std::sqrt(squared));
    }
    frame.radius = largest;
  }
}

int32_t clampFrame(const MeshObject& mesh, int32_t frame) {
  // With no frames the upper bound is max(-1, 0) = 0, so every request gives 0.
  return std::clamp(frame, 0, std::max(mesh.frames.count() - 1, 0));
}

}  // namespace vxl
