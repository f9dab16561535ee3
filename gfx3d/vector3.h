#pragma once
// Three floats: a point or a direction of the 3D engine.

namespace vxl {

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

}  // namespace vxl
