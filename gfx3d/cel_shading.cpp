// The cel-shade table and the palette textures made from it.

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "gfx3d/effects.h"
#include "gfx3d/engine.h"

namespace vxl {

namespace {

// Sixteen levels: one at 100, six at 160, one at 207 and eight at 255.
std::vector<uint8_t> defaultTable() {
  std::vector<uint8_t> levels{100};
  levels.insert(levels.end(), 6, 160);
  levels.push_back(207);
  levels.insert(levels.end(), 8, 255);
  return levels;
}

std::vector<uint8_t>& table() {
  // Built on first use and replaced by setCelShadeTable.
  static std::vector<uint8_t> levels = defaultTable();
  return levels;
}

}  // namespace

const std::vector<uint8_t>& celShadeTable() { return table(); }

void setCelShadeTable(Dodureda3D& engine, std::vector<uint8_t> levels) {
  // A single full level stands in for an empty table, so lookups always find an entry.
  if (levels.empty()) levels.push_back(255);
  table() = std::move(levels);
  const bool alive = engine.contextAlive();
  for (ObjectSlot& slot : engine.objects)
    for (auto& mesh : slot.meshes) {
      // Only a live context gets GL calls, but names are zeroed either way, so the next
      // buildPaletteTexture rebuilds with the new table.
      if (alive && mesh->paletteTexture) glDeleteTextures(1, &mesh->paletteTexture);
      mesh->paletteTexture = 0;
    }
}

void buildPaletteTexture(MeshObjectX& mesh) {
  if (mesh.paletteTexture) return;
  const std::vector<uint8_t>& levels = table();
  const int32_t length = static_cast<int32_t>(levels.size());
  const int32_t paletteSize = mesh.palette.count();
  int32_t rows = 1;
  while (rows < paletteSize && rows <= 32767) rows *= 2;
  // Rows are a power of two covering the palette, for example 5 colours give 8. Palettes above
  // 16384 get exactly one row per colour, and an empty one gets 1 row.
  if (rows > 32767) rows = paletteSize;
  int32_t columns = 64;
  while (columns < 4 * length && columns < 512) columns *= 2;
  std::vector<uint8_t> texels(static_cast<size_t>(rows) * columns * 4);
  for (int32_t i = 0; i < rows; ++i) {
    // Padding rows repeat colour 0, or white when the palette is empty.
    int32_t colour = i < paletteSize ? mesh.palette[i] : (paletteSize > 0 ? mesh.palette[0] : 0xFFFFFF);
    if (isColourless(colour)) colour = 0xFFFFFF;  // a plain grey shade
    const int channel[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
    for (int32_t j = 0; j < columns; ++j) {
      // The level is chosen by position along the row. With 16 levels and 64 columns, column 9
      // reads level 2.
      const int shade = levels[static_cast<size_t>(static_cast<int64_t>(j) * length / columns)];
      uint8_t* texel = &texels[(static_cast<size_t>(i) * columns + j) * 4];
      // Each channel is scaled by shade / 255, so 200 at shade 160 gives 125.
      for (int k = 0; k < 3; ++k) texel[k] = static_cast<uint8_t>(channel[k] * shade / 255);
      texel[3] = 255;
    }
  }
  GLint bound = 0;  // the unit's binding is the mesh textures'
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGenTextures(1, &mesh.paletteTexture);
  glBindTexture(GL_TEXTURE_2D, mesh.paletteTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Clamping S keeps the lightest and darkest shades from blending into each other at the ends.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, columns, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  // Example: 8 rows give 0.125 per palette entry.
  mesh.paletteRowHeight = 1.0f / static_cast<float>(rows);
}

}  // namespace vxl
