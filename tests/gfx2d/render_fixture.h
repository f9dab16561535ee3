#pragma once
// A real window and GL context made by the runtime's renderer, shared by the
// render tests of one program, with helpers to read pixels back.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "gfx2d/image_fixtures.h"

namespace vxl::test {

using Rgba = std::array<uint8_t, 4>;

constexpr int32_t screenWidth = 160;
constexpr int32_t screenHeight = 120;

// Opened once; lives until the program ends.
OpenGLDodureda& sharedRenderer();

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A pixel of the back buffer, y from the top; alpha reads as 255 (the
  // window's alpha channel, if any, is read by alphaAt).
  Rgba pixel(int x, int y);
  int alphaAt(int x, int y);
  // The back buffer as RGBA, top row first.
  std::vector<uint8_t> readScreen();
  // Columns of row y whose colour is `colour`, as a compact string of 0/1 from
  // column `from` to `to` inclusive.
  std::string rowPattern(int y, int from, int to, Rgba colour);
  void savePng(const std::string& path);

  // A picture of w x h pixels written as a 32-bit BMP and loaded into `slot`.
  // Colours are RGB triples; alpha comes from the key.
  void loadPicture(int slot, int w, int h, const std::vector<std::array<uint8_t, 3>>& pixels);
  void loadSolid(int slot, int w, int h, std::array<uint8_t, 3> colour);
  std::string writeBmp(const std::string& name, int w, int h, const std::vector<std::array<uint8_t, 3>>& pixels);

  OpenGLDodureda& renderer = sharedRenderer();
  TemporaryFiles files;
};

inline constexpr Rgba black{0, 0, 0, 255};
inline constexpr Rgba red{255, 0, 0, 255};
inline constexpr Rgba green{0, 255, 0, 255};
inline constexpr Rgba blue{0, 0, 255, 255};
inline constexpr Rgba white{255, 255, 255, 255};

}  // namespace vxl::test
