#pragma once
// A point or direction in 3D space, shared by debug drawing and collision.

namespace vxl {

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

// A vector from command arguments, which arrive as doubles.
constexpr Vector3 vector3(double x, double y, double z) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

}  // namespace vxl
