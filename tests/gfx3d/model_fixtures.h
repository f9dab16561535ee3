#pragma once
// The small models of the tests, as OBJ text for the converter.

#include <string>

namespace vxl::test {

// A unit cube centred on the origin, faces counter-clockwise from outside,
// each face carrying the whole texture.
inline std::string cubeObj() {
  return "# unit cube\n"
         "o cube\n"
         "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
         "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
         "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
         "f 5/1 6/2 7/3 8/4\nf 2/1 1/2 4/3 3/4\nf 6/1 2/2 3/3 7/4\n"
         "f 1/1 5/2 8/3 4/4\nf 8/1 7/2 3/3 4/4\nf 1/1 2/2 6/3 5/4\n";
}

// A square of side 2 facing +z, texture (0, 0) at its bottom left; two
// triangles with normals, written with negative indices.
inline std::string texturedQuadObj() {
  return "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
         "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
         "f -4/-4/-1 -3/-3/-1 -2/-2/-1\n"
         "f 1/1/1 3/3/1 4/4/1\n";
}

// One frame of a two-frame shape: a triangle shifted by `dx`.
inline std::string shiftedTriangleObj(double dx) {
  const std::string x0 = std::to_string(dx - 0.5), x1 = std::to_string(dx + 0.5), xm = std::to_string(dx);
  return "o first\nv " + x0 + " -0.5 0\nv " + x1 + " -0.5 0\nv " + xm + " 0.5 0\nf 1 2 3\n";
}

}  // namespace vxl::test
