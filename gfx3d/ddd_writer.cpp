// Writing a mesh as a version 2.0 binary .ddd file.

#include <cmath>
#include <cstring>

#include "files/memory_files.h"
#include "gfx3d/ddd_format.h"
#include "gfx3d/normal_table.h"
#include "platform/file_system.h"

namespace vxl {

// Picks the table entry nearest the direction of `normal`. A normal of near-zero length is
// compared without scaling.
int32_t nearestNormalIndex(const float normal[3]) {
  float n[3] = {normal[0], normal[1], normal[2]};
  const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  if (squared > 1e-7f) {
    const float length = std::sqrt(squared);
    for (float& c : n) c /= length;
  }
  // |n . (n - t)| is |1 - n . t| for a unit n: 0 for the same direction.
  float best = 10000;
  int32_t bestIndex = 0;
  for (int32_t i = 0; i < normalTableSize; ++i) {
    const float* t = normalTable[i];
    const float value = std::fabs(n[0] * (n[0] - t[0]) + n[1] * (n[1] - t[1]) + n[2] * (n[2] - t[2]));
    // Ties go to the later index because the test is <=, and an exact match stops the search. For
    // n = (0,0,1), the entry (0,1,0) scores |1 − 0| = 1.
    if (value <= best) {
      best = value;
      bestIndex = i;
      if (value == 0) break;
    }
  }
  return bestIndex;
}

namespace {

void putBytes(std::vector<uint8_t>& out, const void* value, size_t n) {
  // The format is little-endian, as is every machine the runtime runs on.
  const auto* bytes = static_cast<const uint8_t*>(value);
  out.insert(out.end(), bytes, bytes + n);
}
void putInt(std::vector<uint8_t>& out, int32_t value) { putBytes(out, &value, 4); }
void putFloat(std::vector<uint8_t>& out, float value) { putBytes(out, &value, 4); }

}  // namespace

std::vector<uint8_t> encodeDdd(const MeshObject& mesh) {
  std::vector<uint8_t> out;
  if (mesh.frames.empty()) return out;
  const GrowableList<MeshVertex>& first = mesh.frames[0].source;
  // Reserve estimate: the header and counts, four bytes per palette colour, eight per texture
  // pair, and for each frame a count plus 14 bytes per vertex.
  size_t total = 32 + static_cast<size_t>(mesh.palette.count()) * 4 + static_cast<size_t>(first.count()) * 8;
  for (const MeshFrame& frame : mesh.frames) total += 4 + static_cast<size_t>(frame.source.count()) * 14;
  out.reserve(total);

  putInt(out, dddMagic);
  const double version = newestDddVersion;
  putBytes(out, &version, 8);
  putInt(out, mesh.frames.count());
  putInt(out, mesh.palette.count());
  // The pair count is the first frame's vertex count, and only that frame's texture coordinates
  // are written; the reader applies them to every frame by vertex position.
  putInt(out, first.count());
  for (int32_t colour : mesh.palette) putInt(out, colour);
  for (const MeshVertex& v : first) {
    putFloat(out, v.texture[0]);
    putFloat(out, v.texture[1]);
  }
  for (const MeshFrame& frame : mesh.frames) {
    putInt(out, frame.source.count());
    for (const MeshVertex& v : frame.source) {
      for (float c : v.position) putFloat(out, c);
      // Normals are stored as an index into the shared table, so they come back only
      // approximately.
      out.push_back(static_cast<uint8_t>(nearestNormalIndex(v.normal)));
      // Only the low byte of the palette index fits the format's one-byte field.
      out.push_back(static_cast<uint8_t>(v.paletteIndex & 0xFF));
    }
  }
  return out;
}

bool saveDddFile(const MeshObject& mesh, std::string_view name) {
  if (mesh.frames.empty() || isMemoryFileName(name)) return false;
  const std::vector<uint8_t> bytes = encodeDdd(mesh);
  platform::DiskFile file;
  // Fails when the file cannot be created; otherwise success means that every byte was written.
  if (!file.createNew(name)) return false;
  return file.write(bytes.data(), static_cast<int64_t>(bytes.size())) == static_cast<int64_t>(bytes.size());
}

}  // namespace vxl
