// obj2ddd: turns Wavefront OBJ models into .ddd meshes.
//
//   obj2ddd OUTPUT.ddd FRAME1.obj [FRAME2.obj ...]
//
// Every object and group of an OBJ file joins one mesh; faces of any number
// of corners are kept as fans. Several OBJ files with the same faces (a
// keyframe sequence exported from a modelling program) become the mesh's
// animation frames, with the texture coordinates of the first.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/obj_converter.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: obj2ddd OUTPUT.ddd FRAME1.obj [FRAME2.obj ...]\n");
    return 2;
  }
  std::vector<std::string> texts;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "obj2ddd: cannot read %s\n", argv[i]);
      return 1;
    }
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const vxl::ObjConversion result = vxl::convertObjToDdd(std::vector<std::string_view>(texts.begin(), texts.end()));
  if (!result.error.empty()) {
    std::fprintf(stderr, "obj2ddd: %s\n", result.error.c_str());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(result.ddd.data()), static_cast<std::streamsize>(result.ddd.size()));
  if (!out) {
    std::fprintf(stderr, "obj2ddd: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %d triangles, %d frame%s\n", argv[1], result.triangles, result.frames, result.frames == 1 ? "" : "s");
  return 0;
}
