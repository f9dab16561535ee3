// Makes the model viewer's media: a textured torus written as OBJ text and
// turned into "torus.ddd" by the OBJ converter, and its checkered texture
// "checker.bmp".
//
//   make_media OUTPUT_FOLDER

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/obj_converter.h"

namespace {

constexpr int kRing = 32, kTube = 16;  // segments around the ring and the tube

// Builds a (kRing+1) x (kTube+1) vertex grid whose last row and column repeat the first positions,
// so that texture coordinates can reach their ends. It then adds one quad per cell.
std::string torusObj() {
  const double pi = 3.14159265358979;
  std::string obj = "o torus\n";
  char line[128];
  for (int i = 0; i <= kRing; ++i)
    for (int j = 0; j <= kTube; ++j) {
      const double a = 2 * pi * i / kRing, b = 2 * pi * j / kTube;
      // Distance from the y axis is the ring radius 1 plus the tube radius 0.4 times cos b; for
      // example, b = 0 gives 1.4, the outer equator.
      const double r = 1.0 + 0.4 * std::cos(b);
      // Texture u runs from 0 to 4 round the ring, so the checker repeats four times; v runs from
      // 0 to 1 round the tube.
      std::snprintf(line, sizeof line, "v %.5f %.5f %.5f\nvn %.5f %.5f %.5f\nvt %.5f %.5f\n", r * std::cos(a),
                    0.4 * std::sin(b), -r * std::sin(a), std::cos(b) * std::cos(a), std::sin(b),
                    -std::cos(b) * std::sin(a), 4.0 * i / kRing, 1.0 * j / kTube);
      obj += line;
    }
  // OBJ indices count from 1. A row holds kTube+1 = 17 vertices, so grid point (1,0) is vertex 18.
  auto index = [](int i, int j) { return i * (kTube + 1) + j + 1; };
  for (int i = 0; i < kRing; ++i)
    for (int j = 0; j < kTube; ++j) {
      const int a = index(i, j), b = index(i + 1, j), c = index(i + 1, j + 1), d = index(i, j + 1);
      // One index serves as position, texture and normal alike, because each v line was written
      // together with its vt and vn lines.
      std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c, d, d, d);
      obj += line;
    }
  return obj;
}

void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  // Writes the value little-endian, lowest byte first.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// 64 x 64, 24 bits, eight squares a side in two warm colours.
std::vector<uint8_t> checkerBmp() {
  const int side = 64;
  std::vector<uint8_t> out = {'B', 'M'};
  // The file size is the 54 header bytes plus 3 bytes per pixel, which is 12342 here. Rows need no
  // padding because 64*3 is a multiple of 4.
  put(out, 54 + side * side * 3, 4);
  put(out, 0, 4);
  put(out, 54, 4);
  // A 40-byte info header comes next, then the width and a positive height, so BMP readers take
  // the rows as stored bottom up.
  put(out, 40, 4);
  put(out, side, 4);
  put(out, side, 4);
  put(out, 1, 2);
  put(out, 24, 2);
  // Compression, image size, resolutions and colour counts are all left at zero.
  for (int i = 0; i < 6; ++i) put(out, 0, 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Squares of 8 pixels alternate light and dark.
      const bool light = ((x / 8) + (y / 8)) % 2 == 0;
      out.push_back(light ? 60 : 30);     // blue
      out.push_back(light ? 200 : 90);    // green
      out.push_back(light ? 255 : 200);   // red
    }
  return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_media OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const std::string obj = torusObj();
  const vxl::ObjConversion torus = vxl::convertObjToDdd({obj});
  if (!torus.error.empty()) {
    std::fprintf(stderr, "make_media: %s\n", torus.error.c_str());
    return 1;
  }
  // The bitmap is written only after the model was written; any failure gives exit status 1.
  return writeFile(folder + "torus.ddd", torus.ddd) && writeFile(folder + "checker.bmp", checkerBmp()) ? 0 : 1;
}
