#pragma once
// What the effect light needs beside the plain draw: the cel-shade table and
// each mesh's palette texture, the edge adjacency and the stencil shadow
// volume, and the OpenGL lights themselves.

#include <cstdint>
#include <vector>

#include "gfx3d/mesh.h"

namespace vxl {

class Dodureda3D;

// Shade levels (0..255) across the palette texture, global to the engine.
// The default: 100, six times 160, 207, eight times 255.
const std::vector<uint8_t>& celShadeTable();
// Replaces the table (an empty one becomes the single level 255) and drops
// every mesh's palette texture so that it is made again.
void setCelShadeTable(Dodureda3D& engine, std::vector<uint8_t> levels);
// The mesh's palette texture (rows of palette colours times the shade
// levels), made once.
void buildPaletteTexture(MeshObjectX& mesh);

// Each triangle edge's neighbour across it, by corner positions; made once.
void buildAdjacency(MeshObjectX& mesh);
// The two stencil passes of the shadow the triangles cast from `light`
// (object space), drawn with the current modelview.
void drawShadowVolume(Dodureda3D& engine, MeshObjectX& mesh, const GrowableList<MeshVertex>& triangles,
                      const float light[3]);

// OpenGL light `number` (0..7), or the effect light for negative numbers.
// Cut-off 0 turns the light off; 180 makes it directional, above 90 a
// point light, otherwise a spot light with that cut-off.
void setLight(Dodureda3D& engine, int32_t number, int32_t colour, const float position[3],
              const float direction[3], float cutOff);

}  // namespace vxl
