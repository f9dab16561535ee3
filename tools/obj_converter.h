#pragma once
// Wavefront OBJ to binary .ddd: positions, texture coordinates, normals and
// faces of any number of corners, of every object in the file, become one
// mesh; several OBJ files of the same faces become its animation frames.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vxl {

struct ObjConversion {
  std::vector<uint8_t> ddd;  // the .ddd file
  int32_t triangles = 0;
  int32_t frames = 0;
  std::string error;         // why nothing was made
};

// One OBJ text per frame; the first frame's texture coordinates serve all.
ObjConversion convertObjToDdd(const std::vector<std::string_view>& frames);

}  // namespace vxl
