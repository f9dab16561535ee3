#pragma once
// Debug shapes drawn in world space with the camera's view: points, lines,
// wire spheres and boxes. Each draws untextured and unlit, then puts the
// texture, lighting and colour back as the meshes expect them. Colours are
// packed red | green << 8 | blue << 16. Nothing is drawn without a live GL
// context.

#include <cstdint>

#include "gfx3d/vector3.h"

namespace vxl {

// A round point of `size` pixels.
void drawDebugPoint(const Vector3& at, int32_t colour, float size);
// A smoothed line of `width` pixels.
void drawDebugLine(const Vector3& a, const Vector3& b, int32_t colour, float width);
// A wire sphere: an icosahedron with every face split once into four.
void drawDebugSphere(const Vector3& centre, float radius, int32_t colour, float width = 1);
// The twelve edges of the box with the given centre and half-axes (which
// need not be aligned with the world's axes).
void drawDebugBox(const Vector3& centre, const Vector3& halfX, const Vector3& halfY, const Vector3& halfZ,
                  int32_t colour, float width = 1);

}  // namespace vxl
