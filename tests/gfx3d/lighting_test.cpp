// Lights, effects and debug shapes drawn in a real window and read back as
// pixels: point, spot and directional lights, cel shading with outlines,
// stencil shadows, and the GL state an unseen object leaves alone.

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <vxl/core.h>
#include <vxl/gfx2d.h>
#include <vxl/gfx3d.h>

#include "core/gl_extensions.h"
#include "gfx2d/render_fixture.h"
#include "gfx2d/shader_table.h"
#include "gfx3d/command_layer.h"
#include "gfx3d/debug_drawing.h"
#include "gfx3d/engine.h"
#include "gfx3d/model_fixtures.h"
#include "tools/obj_converter.h"

namespace vxl::test {
namespace {

constexpr double kPi = 3.14159265358979;

class Lighting : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!runtime.engine3D) runtime.engine3D = new Dodureda3D(&renderer);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  void TearDown() override {
    RenderTest::TearDown();
    for (int n = 0; n < 8; ++n) setLight(n, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int n = -3; n < 0; ++n) setLight(n, 0, 0, 0, 0, 0, 0, 0, 0);
    setCulling(0);
    for (ObjectSlot& s : runtime.engine3D->objects) runtime.engine3D->clearSlot(s);
    switchTo2D();
    glClearColor(0, 0, 0, 1);
  }
  bool near(Rgba p, Rgba expected, int tolerance = 12) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(p[k] - expected[k]) > tolerance) return false;
    return true;
  }
  int grey(int x, int y) {
    const Rgba p = pixel(x, y);
    return (p[0] + p[1] + p[2]) / 3;
  }
  // Screen pixel of a world point (the camera as set now).
  std::pair<int, int> screenOf(double x, double y, double z) {
    double sx = 0, sy = 0, depth = 0;
    EXPECT_TRUE(worldToScreen(x, y, z, sx, sy, depth));
    return {static_cast<int>(sx), static_cast<int>(sy)};
  }
};

// A sphere of radius 1 made of latitude strips, faces outwards.
void buildSphere(int slot, int32_t colour, int rings = 24, int segments = 32) {
  setAutoNormalMode(2);
  beginObject(slot);
  for (int ring = 0; ring < rings; ++ring) {
    newObjectStrip();
    for (int s = 0; s <= segments; ++s) {
      const double phi = 2 * kPi * s / segments;
      for (int k = 0; k < 2; ++k) {
        const double theta = kPi * (ring + k) / rings;  // from the north pole down
        addObjectVertex(std::sin(theta) * std::cos(phi), std::cos(theta), -std::sin(theta) * std::sin(phi),
                        static_cast<double>(s) / segments, static_cast<double>(ring + k) / rings, colour);
      }
    }
  }
  endObject();
}

// A square wall of side `side` facing +z split into cells x cells quads,
// so that per-vertex lighting resolves across it.
void buildWall(int slot, double side, int cells, int32_t colour) {
  setAutoNormalMode(2);
  beginObject(slot);
  for (int row = 0; row < cells; ++row) {
    newObjectStrip();
    for (int c = 0; c <= cells; ++c) {
      const double x = -side / 2 + side * c / cells;
      addObjectVertex(x, -side / 2 + side * (row + 1) / cells, 0, 0, 0, colour);
      addObjectVertex(x, -side / 2 + side * row / cells, 0, 0, 0, colour);
    }
  }
  endObject();
}

void loadCube(TemporaryFiles& files, int slot) {
  const ObjConversion made = convertObjToDdd({cubeObj()});
  ASSERT_TRUE(made.error.empty()) << made.error;
  ASSERT_TRUE(loadObject(files.write("cube.ddd", made.ddd).c_str(), slot));
}

TEST_F(Lighting, SphereIsBrighterOnTheSideFacingAPointLight) {
  buildSphere(1, 0xFFFFFF);
  enter3DMode(1, 100, 60);
  setLight(0, 0xFFFFFF, 4, 0, -6, 0, 0, 0, 120);  // to the right of the sphere
  move3D(0, 0, -6);
  ASSERT_TRUE(drawObject(1, 0));
  const auto [cx, cy] = screenOf(0, 0, -6);
  const auto [rx, ry] = screenOf(0.7, 0, -6);
  const int right = grey(rx, ry), left = grey(2 * cx - rx, ry);
  // The far side has the ambient light only.
  EXPECT_GT(right, 150);
  EXPECT_LT(left, 60);
  EXPECT_GT(right - left, 100);
  (void)cy;
}

TEST_F(Lighting, CutOffMakesSpotPointOrDirectionalLight) {
  buildWall(1, 24, 48, 0xFFFFFF);
  // A light one unit in front of a wall: a spot light pointing along +x
  // lights only the right half; a point light both halves, brightest at the
  // centre; a directional light along -z every part alike.
  const struct {
    double cutOff, dx, dz;
    bool leftLit, centreBrighterThanEdge;
  } cases[] = {
      {90, 1, 0, false, true},
      {90.5, 1, 0, true, true},
      {180, 0, -1, true, false},
  };
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(1, 100, 60);
    setLight(2, 0xFFFFFF, 0, 0, -9, c.dx, 0, c.dz, c.cutOff);
    move3D(0, 0, -10);
    ASSERT_TRUE(drawObject(1, 0));
    const auto [cx, cy] = screenOf(0, 0, -10);
    const auto [rx, ry] = screenOf(1, 0, -10);
    const auto [ex, ey] = screenOf(4, 0, -10);
    const int right = grey(rx, ry), left = grey(2 * cx - rx, ry);
    EXPECT_GT(right, 120) << c.cutOff;
    if (c.leftLit)
      EXPECT_NEAR(left, right, 6) << c.cutOff;
    else
      EXPECT_LT(left, 60) << c.cutOff;  // ambient only
    if (c.centreBrighterThanEdge)
      EXPECT_GT(grey(rx, ry) - grey(ex, ey), 60) << c.cutOff;
    else
      EXPECT_NEAR(grey(cx, cy), grey(ex, ey), 4) << c.cutOff;
  }
}

TEST_F(Lighting, LightsTurnOffOneByOne) {
  buildWall(1, 24, 8, 0xFFFFFF);
  enter3DMode(1, 100, 60);
  setLight(1, 0x0000FF, 0, 0, 0, 0, 0, 0, 1);  // red from the viewer
  setLight(9, 0x00FF00, 0, 0, 0, 0, 0, 0, 1);  // number 9 is light 1 again: now green
  setLight(3, 0xFF0000, 0, 0, 0, 0, 0, 0, 1);  // blue
  move3D(0, 0, -10);
  drawObject(1, 0);
  Rgba p = pixel(80, 60);
  EXPECT_LT(p[0], 60);
  EXPECT_GT(p[1], 200);
  EXPECT_GT(p[2], 200);
  EXPECT_EQ(runtime.engine3D->lightMask, (1 << 1) | (1 << 3));
  setLight(1, 0, 0, 0, 0, 0, 0, 0, 0);
  setLight(3, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(runtime.engine3D->lightMask, 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawObject(1, 0);
  EXPECT_EQ(pixel(80, 60), white);  // unlit again
}

TEST_F(Lighting, CelShadingDrawsFewFlatBandsAndABlackOutline) {
  buildSphere(1, 0xFFFFFF, 32, 48);
  glClearColor(0, 0, 1, 1);  // blue, so that the outline shows
  glClear(GL_COLOR_BUFFER_BIT);
  enter3DMode(1, 100, 80);
  setCulling(1);
  setLight(-2, 0xFFFFFF, 6, 6, 0, 0, 0, 0, 1);
  move3D(0, 0, -6);
  ASSERT_TRUE(drawObject(1, 0));
  savePng("cel_sphere.png");
  const auto [cx, cy] = screenOf(0, 0, -6);
  const auto [rx, ry] = screenOf(1, 0, -6);
  const int radius = rx - cx;
  ASSERT_GT(radius, 8);
  // Inside: grey levels of the default table (100, 160, 207, 255) and
  // little in between.
  const int levels[] = {100, 160, 207, 255};
  int inside = 0, onLevel = 0;
  bool seen[4] = {};
  for (int y = cy - radius + 3; y <= cy + radius - 3; ++y)
    for (int x = cx - radius + 3; x <= cx + radius - 3; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > (radius - 3) * (radius - 3)) continue;
      ++inside;
      const int g = grey(x, y);
      for (int k = 0; k < 4; ++k)
        if (std::abs(g - levels[k]) <= 6) {
          ++onLevel;
          seen[k] = true;
        }
    }
  EXPECT_GT(onLevel, inside * 8 / 10);
  EXPECT_TRUE(seen[0] && seen[3]) << "darkest and brightest bands";
  // Around it a black ring, then the blue background.
  for (int dir = 0; dir < 4; ++dir) {
    const int dx = dir == 0 ? 1 : dir == 1 ? -1 : 0, dy = dir == 2 ? 1 : dir == 3 ? -1 : 0;
    bool black = false;
    for (int r = radius - 1; r <= radius + 3; ++r) {
      const Rgba p = pixel(cx + dx * r, cy + dy * r);
      if (p[0] < 30 && p[1] < 30 && p[2] < 30) black = true;
    }
    EXPECT_TRUE(black) << "outline in direction " << dir;
    EXPECT_EQ(pixel(cx + dx * (radius + 8), cy + dy * (radius + 8)), blue);
  }
}

TEST_F(Lighting, CelShadeTableSetsTheBands) {
  buildSphere(1, 0x00FF00);
  enter3DMode(1, 100, 80);
  NumberArray table;
  redimension(table, 1, 0, 0, 0);
  table(0) = 0.5;  // one level: every lit part half green
  setCelShadeTable(table);
  setLight(-2, 0xFFFFFF, 6, 6, 0, 0, 0, 0, 1);
  move3D(0, 0, -6);
  ASSERT_TRUE(drawObject(1, 0));
  const Rgba p = pixel(80, 60);
  EXPECT_NEAR(p[1], 127, 3);
  EXPECT_LT(p[0], 3);
  redimension(table, 0, 0, 0, 0);  // empty: full brightness
  setCelShadeTable(table);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawObject(1, 0);
  EXPECT_EQ(pixel(80, 60)[1], 255);
  // Back to the default table for other tests.
  const double defaults[] = {100, 160, 160, 160, 160, 160, 160, 207, 255, 255, 255, 255, 255, 255, 255, 255};
  redimension(table, 16, 0, 0, 0);
  for (int i = 0; i < 16; ++i) table(i) = defaults[i] / 255 + 0.001;
  setCelShadeTable(table);
}

TEST_F(Lighting, BoxShadowFallsOnTheFloorWhereTheLightCastsIt) {
  loadCube(files, 1);  // side 1, centred on the origin
  buildWall(2, 20, 4, 0xFFFFFF);
  struct Point {
    double x, z;
    bool dark;
  };
  const struct {
    double scale;
    std::vector<Point> points;
  } cases[] = {
      // The light up and to the left: the shadow of the unit box reaches
      // from x = 0 to about x = 2.16 on the floor, between z = -10.58 and
      // -9.42.
      {1,
       {{1.6, -10, true},
        {1.2, -9.6, true},
        {1.9, -10.3, true},
        {3, -10, false},
        {1.6, -8.8, false},
        {1.6, -11.3, false},
        {-2, -10, false},
        {-1, -8, false}}},
      // Half the size: from x = 0.46 to 1.56, z within 0.3 of -10. (Taking
      // the scaled transform for a rigid one would bring the light four
      // times nearer and stretch the shadow past x = 1.7.)
      {0.5, {{1.0, -10, true}, {1.3, -10.1, true}, {1.7, -10, false}, {1.0, -10.5, false}, {2.2, -10, false}}},
  };
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    enter3DMode(1, 100, 60);
    setCamera(0, 6, -4, 1, -1, -10);
    // The floor: the wall laid flat at y = -1 under the box at (0, 0, -10).
    move3D(0, -1, -10);
    rotate3D(-90, 1, 0, 0);
    ASSERT_TRUE(drawObject(2, 0));
    move3D(0, 0, -10);
    scale3D(c.scale, c.scale, c.scale);
    ASSERT_TRUE(drawObject(1, 0));
    setLight(-3, 0, -10, 10, -10, 0, 0, 0, 1);
    EXPECT_EQ(runtime.engine3D->shadowPass, 1);
    move3D(0, 0, -10);
    scale3D(c.scale, c.scale, c.scale);
    ASSERT_TRUE(drawObject(1, 0));
    setLight(-3, 0, -10, 10, -10, 0, 0, 0, 0);  // ends the pass: darkens
    EXPECT_EQ(runtime.engine3D->shadowPass, 0);
    for (const auto& p : c.points) {
      const auto [x, y] = screenOf(p.x, -1, p.z);
      const int g = grey(x, y);
      if (p.dark)
        EXPECT_NEAR(g, 128, 3) << c.scale << ": " << p.x << " " << p.z;
      else
        EXPECT_EQ(g, 255) << c.scale << ": " << p.x << " " << p.z;
    }
  }
}

TEST_F(Lighting, UnseenObjectChangesNoGlState) {
  buildSphere(1, 0x00FF00);
  enter3DMode(1, 100, 60);
  setLight(0, 0xFFFFFF, 4, 0, -6, 0, 0, 0, 120);
  setCulling(1);
  struct State {
    float modelview[16];
    GLint buffer, texture, frontFace, depthFunc;
    GLboolean vertexArray, normalArray, colourArray, lighting, texturing, cull;
    float colour[4];
    bool operator==(const State& o) const {
      return std::equal(modelview, modelview + 16, o.modelview) && buffer == o.buffer && texture == o.texture &&
             frontFace == o.frontFace && depthFunc == o.depthFunc && vertexArray == o.vertexArray &&
             normalArray == o.normalArray && colourArray == o.colourArray && lighting == o.lighting &&
             texturing == o.texturing && cull == o.cull && std::equal(colour, colour + 4, o.colour);
    }
  };
  auto read = [] {
    State s{};
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &s.buffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    s.vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
    s.normalArray = glIsEnabled(GL_NORMAL_ARRAY);
    s.colourArray = glIsEnabled(GL_COLOR_ARRAY);
    s.lighting = glIsEnabled(GL_LIGHTING);
    s.texturing = glIsEnabled(GL_TEXTURE_2D);
    s.cull = glIsEnabled(GL_CULL_FACE);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    return s;
  };
  glColor4f(0.25f, 0.5f, 0.75f, 1);  // drawing would put the colour back to white
  for (int mode = 0; mode <= 3; ++mode) {
    if (mode > 0) setLight(-mode, 0xFFFFFF, 0, 5, 0, 0, 0, 0, 1);
    const State before = read();
    move3D(0, 0, 8);  // behind the camera
    EXPECT_FALSE(drawObject(1, 0)) << mode;
    EXPECT_FALSE(drawObjectAnimated(1, 0, 0, 0.5, 1)) << mode;
    EXPECT_TRUE(read() == before) << mode;
  }
  setLight(-3, 0, 0, 0, 0, 0, 0, 0, 0);
}

TEST_F(Lighting, StaticAndBlendedDrawsMatch) {
  // Frame 0 comes from the static buffer, a blend of frame 0 with itself
  // from the stream buffer: the same picture, drawn repeatedly.
  buildSphere(1, 0x0080FF);
  enter3DMode(1, 100, 60);
  setLight(0, 0xFFFFFF, 4, 4, 0, 0, 0, 0, 120);
  move3D(0, 0, -6);
  ASSERT_TRUE(drawObject(1, 0));
  const std::vector<uint8_t> first = readScreen();
  for (int draw = 0; draw < 3; ++draw) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    move3D(0, 0, -6);
    ASSERT_TRUE(draw == 1 ? drawObjectAnimated(1, 0, 0, 0.5, 0) : drawObject(1, 0));
    EXPECT_TRUE(readScreen() == first) << draw;
  }
  EXPECT_NE(runtime.engine3D->objects[1].meshes[0]->buffers[1], 0u) << "frame 0 kept in a buffer object";
}

TEST_F(Lighting, DebugShapesDrawInTheirColours) {
  enter3DMode(1, 100, 60);
  drawDebugLine3D(-2, 0, -6, 2, 0, -6, 3, 0x0000FF);  // red, across the middle
  const auto [lx, ly] = screenOf(1, 0, -6);
  EXPECT_TRUE(near(pixel(lx, ly), red));
  drawDebugPoint3D(0, 1.5, -6, 9, 0x00FF00);
  const auto [px, py] = screenOf(0, 1.5, -6);
  EXPECT_TRUE(near(pixel(px, py), green));
  glClear(GL_COLOR_BUFFER_BIT);
  drawDebugSphere({0, 0, -6}, 1.5f, 0xFF0000);
  drawDebugBox({0, 0, -6}, {2.5f, 0, 0}, {0, 2, 0}, {0, 0, 0.1f}, 0xFFFFFF);
  // Wire sphere: its lines lie within the radius (the outline circle is
  // reached), the box's edges at its corners' places.
  const auto [cx, cy] = screenOf(0, 0, -6);
  const auto [ex, ey] = screenOf(1.5, 0, -6);
  const int radius = ex - cx;
  int bluePixels = 0, beyond = 0;
  for (int y = 0; y < screenHeight; ++y)
    for (int x = 0; x < screenWidth; ++x) {
      const Rgba p = pixel(x, y);
      if (p[2] > 100 && p[0] < 60) {
        ++bluePixels;
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > (radius + 4) * (radius + 4)) ++beyond;
      }
    }
  savePng("debug_shapes.png");
  EXPECT_GT(bluePixels, 100);
  EXPECT_EQ(beyond, 0);
  const auto [bx, by] = screenOf(2.5, 0, -6);
  EXPECT_GT(grey(bx, by) + grey(bx - 1, by) + grey(bx + 1, by), 200) << "box edge at x = 2.5";
}

// A wall of side 6 at z = -10 with texture coordinates across it, so that
// its tangent runs along +x and its bitangent along +y.
void buildTexturedWall(int slot) {
  setAutoNormalMode(2);
  beginObject(slot);
  for (int row = 0; row < 12; ++row) {
    newObjectStrip();
    for (int c = 0; c <= 12; ++c) {
      const double u = c / 12.0;
      addObjectVertex(-3 + 6 * u, -3 + 6 * (row + 1) / 12.0, 0, u, (row + 1) / 12.0, 0xFFFFFF);
      addObjectVertex(-3 + 6 * u, -3 + 6 * row / 12.0, 0, u, row / 12.0, 0xFFFFFF);
    }
  }
  endObject();
}

TEST_F(Lighting, DotThreeLightsEachPixelFromTheNormalMap) {
  buildTexturedWall(1);
  loadSolid(11, 2, 2, {255, 255, 255});  // colour texture
  const struct {
    std::array<uint8_t, 3> normal;  // tangent-space normal as a colour
    bool leftBright, rightBright;
  } cases[] = {
      {{128, 128, 255}, true, true},   // facing out: lit wherever the light is in front
      {{255, 128, 128}, true, false},  // tilted along +x: lit where the light lies to the +x side
      {{0, 128, 128}, false, true},
  };
  for (const auto& c : cases) {
    loadSolid(12, 2, 2, c.normal);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(1, 100, 60);
    selectMeshTextures(11, 12);  // the colour on unit 1, the normal map on unit 0
    setLight(-1, 0xFFFFFF, 0, 0, -9, 0, 0, 0, 1);
    move3D(0, 0, -10);
    ASSERT_TRUE(drawObject(1, 0));
    const auto [lx, ly] = screenOf(-2, 0, -10);
    const auto [rx, ry] = screenOf(2, 0, -10);
    EXPECT_EQ(grey(lx, ly) > 100, c.leftBright) << int(c.normal[0]) << " left " << grey(lx, ly);
    EXPECT_EQ(grey(rx, ry) > 100, c.rightBright) << int(c.normal[0]) << " right " << grey(rx, ry);
    if (c.normal[2] == 255) {
      EXPECT_GT(grey(80, 60), 245) << "facing the light straight on";
    }
    if (!c.leftBright) {
      EXPECT_LT(grey(lx, ly), 30);
    }
    if (!c.rightBright) {
      EXPECT_LT(grey(rx, ry), 30);
    }
  }
  setLight(-1, 0, 0, 0, 0, 0, 0, 0, 0);
  selectMeshTextures(-1, -1);
  // The texture environments are back to plain modulation.
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  EXPECT_EQ(mode, GL_MODULATE);
}

TEST_F(Lighting, SelectingMeshTexturesPointsTheShaderSamplersAtTheirUnits) {
  ShaderTable shaders;
  runtime.shaders = &shaders;
  auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
  const std::string vertex = files.write(
      "t.vert", text("void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n"));
  const std::string fragment =
      files.write("t.frag", text("uniform sampler2D TextureID1; uniform sampler2D TextureID2;\n"
                                 "void main() { gl_FragColor = vec4(texture2D(TextureID1, gl_TexCoord[0].xy).r,"
                                 " texture2D(TextureID2, gl_TexCoord[0].xy).g, 0.0, 1.0); }\n"));
  ASSERT_TRUE(loadShader3D(3, vertex.c_str(), fragment.c_str()));
  loadSolid(11, 2, 2, {0, 255, 0});  // sprite 1 goes to unit 1
  loadSolid(12, 2, 2, {255, 0, 0});  // sprite 2 to unit 0
  buildTexturedWall(1);
  enter3DMode(1, 100, 60);
  selectShader3D(3);
  selectMeshTextures(11, 12);
  move3D(0, 0, -10);
  ASSERT_TRUE(drawObject(1, 0));
  // Red from unit 0 through "TextureID1", green from unit 1 through
  // "TextureID2": both samplers read their own unit.
  EXPECT_TRUE(near(pixel(80, 60), Rgba{255, 255, 0, 255}, 3));
  selectShader3D(-1);
  selectMeshTextures(-1, -1);
  shaders.release();
  runtime.shaders = nullptr;
}

TEST_F(Lighting, LightsShowTheirMarkersInDebugBuilds) {
  enter3DMode(1, 100, 60);
  runtime.settings.debugMode = 0;
  setLight(0, 0xFFFFFF, 0, 0, -6, 1, 0, 0, 45);
  EXPECT_EQ(pixel(80, 60), black) << "no marker outside debug builds";
  runtime.settings.debugMode = 1;
  setLight(0, 0xFFFFFF, 0, 0, -6, 1, 0, 0, 45);  // a spot light pointing right
  runtime.settings.debugMode = 0;
  const auto [rx, ry] = screenOf(2.5, 0, -6);
  const auto [ux, uy] = screenOf(0, 0.3, -6);
  EXPECT_TRUE(near(pixel(ux, uy), Rgba{255, 200, 128, 255})) << "the point, 40 pixels wide";
  EXPECT_TRUE(near(pixel(rx, ry), Rgba{225, 170, 108, 255})) << "the spot's direction";
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "lighting back on after the marker";
}

TEST_F(Lighting, SphereMappingTakesCoordinatesFromTheView) {
  loadPicture(13, 2, 2, {{255, 0, 0}, {0, 255, 0}, {255, 0, 0}, {0, 255, 0}});  // red left, green right
  buildWall(1, 8, 8, 0xFFFFFF);  // texture coordinates all 0
  for (int mapped = 0; mapped < 2; ++mapped) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(1, 100, 60);
    selectMeshTextures(13, -1);
    setSphereMapping(mapped);
    move3D(0, 0, -10);
    ASSERT_TRUE(drawObject(1, 0));
    const auto [lx, ly] = screenOf(-3, 0, -10);
    const auto [rx, ry] = screenOf(3, 0, -10);
    const Rgba left = pixel(lx, ly), right = pixel(rx, ry);
    if (mapped) {
      EXPECT_GT(left[0], left[1] + 40);
      EXPECT_GT(right[1], right[0] + 40);
    } else {
      EXPECT_TRUE(near(left, right, 2));
    }
  }
  setSphereMapping(0);
  selectMeshTextures(-1, -1);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
}

}  // namespace
}  // namespace vxl::test
