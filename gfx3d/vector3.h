#pragma once
// A point or direction in 3D space, shared by debug drawing and collision.

namespace vxl {

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

}  // namespace vxl
