/*
 * Builds the bytes of a binary .ddd file from a plain description so the loader tests can feed
 * exact inputs. The header comes first: a fixed leading integer, the version as eight raw bytes,
 * the frame, palette and pair counts, then the palette colours and the texture pairs. Each frame
 * follows as its vertex count and its vertices, each ending in a normal byte and a colour byte.
 * Version 2.0 stores positions as floats; any other version gets a per-frame offset and scale and
 * one rounded byte per coordinate. Every value is copied in host byte order.
 */
#pragma once
// .ddd files written byte by byte for the loader tests, independently of
// the engine's own writer.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx2d/image_fixtures.h"

namespace vxl::test {

struct DddVertex {
  float x, y, z;
  uint8_t normal;
  uint8_t colour;
};

struct DddFile {
  double version = 2.0;
  std::vector<int32_t> palette;
  std::vector<std::pair<float, float>> pairs;  // as drawn: older versions store v negated
  std::vector<std::vector<DddVertex>> frames;
  // Older versions: positions are (quantised - offset) x scale.
  float offset[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};

  Bytes bytes() const {
    Bytes out;
    putInt(out, 13021975);
    putRaw(out, &version, 8);
    putInt(out, static_cast<int32_t>(frames.size()));
    putInt(out, static_cast<int32_t>(palette.size()));
    putInt(out, static_cast<int32_t>(pairs.size()));
    for (int32_t c : palette) putInt(out, c);
    // An exact comparison, so any version other than 2.0, including NaN, takes the quantised path.
    const bool floats = version == 2.0;
    for (auto [u, v] : pairs) {
      putFloat(out, u);
      putFloat(out, floats ? v : -v);
    }
    for (const auto& frame : frames) {
      putInt(out, static_cast<int32_t>(frame.size()));
      if (!floats) {
        for (float o : offset) putFloat(out, o);
        for (float s : scale) putFloat(out, s);
      }
      for (const DddVertex& v : frame) {
        if (floats) {
          putFloat(out, v.x);
          putFloat(out, v.y);
          putFloat(out, v.z);
        } else {
          for (int k = 0; k < 3; ++k) {
            const float p = k == 0 ? v.x : k == 1 ? v.y : v.z;
            // Adding 0.5 before truncation rounds to the nearest step: with scale 0.5 and offset
            // 4, x = -1 gives -2 + 4 + 0.5 = 2.5, stored as 2, and (2 - 4) x 0.5 reads back as -1.
            out.push_back(static_cast<uint8_t>(p / scale[k] + offset[k] + 0.5f));
          }
        }
        out.push_back(v.normal);
        out.push_back(v.colour);
      }
    }
    return out;
  }

  static void putRaw(Bytes& out, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  static void putInt(Bytes& out, int32_t v) { putRaw(out, &v, 4); }
  static void putFloat(Bytes& out, float v) { putRaw(out, &v, 4); }
};

inline Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace vxl::test
