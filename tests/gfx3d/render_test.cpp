// The 3D scene drawn in a real window: projections, camera, culling, fog,
// transforms, projection of points and textured meshes, read back as pixels.

#include <GL/gl.h>

#include <cmath>
#include <functional>

#include <vxl/core.h>
#include <vxl/gfx2d.h>
#include <vxl/gfx3d.h>

#include "gfx2d/render_fixture.h"
#include "gfx3d/ddd_fixtures.h"
#include "gfx3d/command_layer.h"
#include "gfx3d/engine.h"
#include "gfx3d/model_fixtures.h"
#include "tools/obj_converter.h"

namespace vxl::test {
namespace {

// Pixels from the top left, inclusive.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool empty() const { return right < left; }
};

class Scene : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!runtime.engine3D) runtime.engine3D = new Dodureda3D(&renderer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override {
    RenderTest::TearDown();
    setFog(-1, 0, 0, 0);
    setCulling(0);
    for (ObjectSlot& s : runtime.engine3D->objects) runtime.engine3D->clearSlot(s);
    switchTo2D();
  }

  // The bounding box of the pixels `match` accepts.
  Box boxOf(const std::function<bool(const uint8_t*)>& match) {
    const std::vector<uint8_t> screen = readScreen();
    Box box;
    for (int y = 0; y < screenHeight; ++y)
      for (int x = 0; x < screenWidth; ++x)
        if (match(&screen[(y * screenWidth + x) * 4])) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
        }
    return box;
  }
  Box litBox() {
    return boxOf([](const uint8_t* p) { return p[0] > 40 || p[1] > 40 || p[2] > 40; });
  }
  void expectBox(Box box, int left, int top, int right, int bottom, const std::string& what) {
    EXPECT_NEAR(box.left, left, 1) << what;
    EXPECT_NEAR(box.top, top, 1) << what;
    EXPECT_NEAR(box.right, right, 1) << what;
    EXPECT_NEAR(box.bottom, bottom, 1) << what;
  }
  bool near(Rgba p, Rgba expected, int tolerance = 3) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(p[k] - expected[k]) > tolerance) return false;
    return true;
  }
};

// A face of a cube: centre c, half axes s and t with s x t outwards, as a
// strip whose triangles run counter-clockwise seen from outside.
void face(const float c[3], const float s[3], const float t[3], int32_t colour) {
  newObjectStrip();
  for (int corner = 0; corner < 4; ++corner) {
    const float a = corner & 1 ? 1.0f : -1.0f, b = corner & 2 ? 1.0f : -1.0f;
    addObjectVertex(c[0] + a * s[0] + b * t[0], c[1] + a * s[1] + b * t[1], c[2] + a * s[2] + b * t[2],
                    corner & 1, corner & 2 ? 1 : 0, colour);
  }
}

// A cube of side 1 centred on the origin.
void buildCube(int slot, int32_t colour) {
  setAutoNormalMode(0);
  beginObject(slot);
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      float c[3] = {0, 0, 0}, s[3] = {0, 0, 0}, t[3] = {0, 0, 0};
      c[axis] = sign * h;
      s[(axis + 1) % 3] = sign * h;
      t[(axis + 2) % 3] = h;
      face(c, s, t, colour);
    }
  endObject();
  setAutoNormalMode(2);
}

// A square of side `side` in the xy plane facing +z.
void buildSquare(int slot, float side, int32_t colour) {
  beginObject(slot);
  const float c[3] = {0, 0, 0}, s[3] = {side / 2, 0, 0}, t[3] = {0, side / 2, 0};
  face(c, s, t, colour);
  endObject();
}

TEST_F(Scene, PerspectiveCubeCoversThePredictedRectangle) {
  buildCube(1, 0xFFFFFF);
  enter3DMode(1, 100, 90);
  move3D(0, 0, -3);
  ASSERT_TRUE(drawObject(1, 0));
  // Front face at distance 2.5: half a unit is 0.2 of the half height and
  // 0.15 of the half width (aspect 4:3).
  expectBox(litBox(), 68, 48, 91, 71, "perspective");
}

TEST_F(Scene, OrthographicCubeCoversThePredictedRectangle) {
  buildCube(1, 0xFFFFFF);
  enter3DMode(0.04, 100, -90);  // 100 x 0.04 x tan(45) = 4 units above the centre: 15 pixels a unit
  move3D(0, 0, -3);
  scale3D(2, 2, 2);
  ASSERT_TRUE(drawObject(1, 0));
  expectBox(litBox(), 65, 45, 94, 74, "orthographic");
}

TEST_F(Scene, CameraLooksFromTheEyeAtTheTargetWithItsUp) {
  buildSquare(1, 0.4f, 0x0000FF);  // red
  buildCube(2, 0xFFFFFF);
  const struct {
    float eye[3], target[3], up[3];
    float marker[3];      // where the red square stands
    int expectX, expectY;  // where it appears
  } cases[] = {
      // From +z: the marker at +x is on the right.
      {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 80 + 15, 60},
      // From +x looking back: -z is on the right.
      {{5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}, 80 + 15, 60},
      // Up along +x: +x is at the top.
      {{0, 0, 5}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 80, 60 - 15},
      // Looking down from above with -z up: -z at the top.
      {{0, 5, 0}, {0, 0, 0}, {0, 0, -1}, {0, 0, -1}, 80, 60 - 15},
  };
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(0.04, 100, -90);
    setCameraUp(c.up[0], c.up[1], c.up[2]);
    setCamera(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2]);
    move3D(c.marker[0], c.marker[1], c.marker[2]);
    // The square turned to face the eye: it lies in the xy plane.
    const float* e = c.eye;
    if (e[0] != 0) rotate3D(90, 0, 1, 0);
    if (e[1] != 0) rotate3D(-90, 1, 0, 0);
    ASSERT_TRUE(drawObject(1, 0));
    const Box red = boxOf([](const uint8_t* p) { return p[0] > 200 && p[1] < 60; });
    ASSERT_FALSE(red.empty());
    EXPECT_NEAR((red.left + red.right) / 2.0, c.expectX, 1.5) << c.eye[0] << c.eye[1] << c.up[0];
    EXPECT_NEAR((red.top + red.bottom) / 2.0, c.expectY, 1.5) << c.eye[0] << c.eye[1] << c.up[0];
  }
  setCameraUp(0, 1, 0);
}

TEST_F(Scene, CullingModesHideTheFacesTheySay) {
  buildSquare(1, 1, 0xFFFFFF);
  const struct {
    int mode;
    bool turned;  // the square's back towards the camera
    bool visible;
  } cases[] = {{0, false, true}, {0, true, true},  {1, false, true},
               {1, true, false}, {-1, false, false}, {-1, true, true}};
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(1, 100, 90);
    setCulling(c.mode * 7);  // only the sign counts
    move3D(0, 0, -3);
    if (c.turned) rotate3D(180, 0, 1, 0);
    drawObject(1, 0);
    EXPECT_EQ(pixel(80, 60) == white, c.visible) << "mode " << c.mode << (c.turned ? " turned" : "");
  }
}

TEST_F(Scene, FogColoursByDepth) {
  buildSquare(1, 4, 0xFFFFFF);
  const struct {
    int mode;
    double a, b;
    double fogShare;  // of the fog colour at distance 5
  } cases[] = {
      {0, 0, 10, 0.5},                  // linear from 0 to 10
      {0, 0, 0, 0.4},                   // linear over near 1 to far 11
      {1, 0.1, 0, 1 - std::exp(-0.5)},  // exponential
  };
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(1, 11, 90);
    setFog(0x0000FF, c.mode, c.a, c.b);  // red fog
    move3D(0, 0, -5);
    drawObject(1, 0);
    const int other = static_cast<int>(std::lround(255 * (1 - c.fogShare)));
    EXPECT_TRUE(near(pixel(80, 60), Rgba{255, static_cast<uint8_t>(other), static_cast<uint8_t>(other), 255}))
        << "mode " << c.mode << " got " << int(pixel(80, 60)[1]) << " expected " << other;
  }
  setFog(-1, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawObject(1, 0);
  EXPECT_EQ(pixel(80, 60), white);
}

TEST_F(Scene, TransformCommandsComposeInTheirOrder) {
  buildSquare(1, 0.4f, 0xFFFFFF);
  // The square's centre is drawn where the transforms put local (1, 0, 0)...
  // shown by moving the square there first with a matrix.
  const struct {
    const char* what;
    std::function<void()> commands;
    float x, y;  // the square's centre in the scene
  } cases[] = {
      {"movement", [] { move3D(2, 1, -5); }, 2, 1},
      {"scaling before moving", [] { move3D(1, 0, -5); scale3D(3, 3, 3); }, 1, 0},
      {"a matrix after the translation",
       [] {
         move3D(2, 0, 0);
         NumberArray turn;  // a quarter turn about z, then 5 units back
         dimension(turn, 16, 0, 0, 0);
         const double m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
         for (int i = 0; i < 16; ++i) turn(i) = m[i];
         multiplyMatrix3D(turn);
       },
       0, 2},
      {"the parent last",
       [] {
         move3D(0, 0, -5);
         rotate3D(90, 0, 0, 1);
         pushTransform();
         move3D(3, 0, 0);
       },
       0, 3},
  };
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(0.04, 100, -90);
    c.commands();
    drawObject(1, 0);
    popTransform();
    const Box box = litBox();
    ASSERT_FALSE(box.empty()) << c.what;
    EXPECT_NEAR((box.left + box.right + 1) / 2.0, 80 + 15 * c.x, 1) << c.what;
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, 60 - 15 * c.y, 1) << c.what;
  }
}

TEST_F(Scene, RotationsAndScalesTurnTheShape) {
  // A bar along x: scaled first, then turned about z (now along y), then
  // about x (now along z, seen end-on as a unit square). Turned in the
  // other order it would stand along y.
  buildCube(1, 0xFFFFFF);
  enter3DMode(0.04, 100, -90);
  move3D(0, 0, -10);
  scale3D(5, 1, 1);
  rotate3D(90, 0, 0, 1);
  rotate3D(90, 1, 0, 0);
  drawObject(1, 0);
  const Box box = litBox();
  EXPECT_NEAR(box.left, 72.5, 1);
  EXPECT_NEAR(box.right, 86.5, 1);
  EXPECT_NEAR(box.top, 52.5, 1);
  EXPECT_NEAR(box.bottom, 66.5, 1);
}

TEST_F(Scene, WorldAndScreenRoundTrip) {
  buildSquare(1, 0.1f, 0xFFFFFF);
  for (const auto& viewport : {std::array<int, 4>{0, 0, 0, 0}, std::array<int, 4>{40, 30, 80, 60}}) {
    setViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(1, 100, 60);
    setCamera(0, 0, 2, 0, 0, -1);
    const double point[3] = {0.6, -0.4, -4};
    move3D(point[0], point[1], point[2]);
    drawObject(1, 0);
    double sx = -1, sy = -1, depth = -1;
    ASSERT_TRUE(worldToScreen(point[0], point[1], point[2], sx, sy, depth));
    const Box box = litBox();
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR((box.left + box.right + 1) / 2.0, sx, 1) << viewport[0];
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, sy, 1) << viewport[0];
    EXPECT_GT(depth, 0);
    EXPECT_LT(depth, 1);
    double x, y, z;
    ASSERT_TRUE(screenToWorld(sx, sy, depth, x, y, z));
    double back[3];
    ASSERT_TRUE(worldToScreen(x, y, z, back[0], back[1], back[2]));
    EXPECT_NEAR(back[0], sx, 1);
    EXPECT_NEAR(back[1], sy, 1);
    EXPECT_NEAR(z, point[2], 0.05);
  }
  setViewport(0, 0, 0, 0);
}

TEST_F(Scene, ProjectionFailureLeavesOutputsUntouched) {
  enter3DMode(1, 100, 90);
  double sx = 7, sy = 8, depth = 9;
  EXPECT_FALSE(worldToScreen(0, 0, 0, sx, sy, depth));  // the eye itself: clip w is 0
  EXPECT_EQ(sx, 7);
  EXPECT_EQ(sy, 8);
  EXPECT_EQ(depth, 9);
}

TEST_F(Scene, AxesPointAlongTheirAxesInTheirColours) {
  enter3DMode(1, 1000, 60);
  setCamera(40, 30, 60, 0, 0, 0);
  drawAxes(0, 0, 0);
  const struct {
    const char* what;
    std::function<bool(const uint8_t*)> colour;
    double tip[3];  // the arrow's end, 20 units out
  } arrows[] = {
      {"x red", [](const uint8_t* p) { return p[0] > 100 && p[1] < 60 && p[2] < 60; }, {20, 0, 0}},
      {"y green", [](const uint8_t* p) { return p[1] > 100 && p[0] < 60 && p[2] < 60; }, {0, 20, 0}},
      {"z blue", [](const uint8_t* p) { return p[2] > 100 && p[0] < 60 && p[1] < 60; }, {0, 0, 20}},
  };
  double ox, oy, depth;
  ASSERT_TRUE(worldToScreen(0, 0, 0, ox, oy, depth));
  for (const auto& arrow : arrows) {
    const Box box = boxOf(arrow.colour);
    ASSERT_FALSE(box.empty()) << arrow.what;
    double tx, ty;
    ASSERT_TRUE(worldToScreen(arrow.tip[0], arrow.tip[1], arrow.tip[2], tx, ty, depth));
    // The box spans from the origin to the tip (and the head around it).
    EXPECT_LE(box.left, std::min(ox, tx) + 2) << arrow.what;
    EXPECT_GE(box.right, std::max(ox, tx) - 2) << arrow.what;
    EXPECT_LE(box.top, std::min(oy, ty) + 2) << arrow.what;
    EXPECT_GE(box.bottom, std::max(oy, ty) - 2) << arrow.what;
    EXPECT_NEAR(box.left + box.right, ox + tx, 0.5 * std::abs(tx - ox) + 3) << arrow.what;
  }
}

TEST_F(Scene, MeshesDrawWithTheSelectedTexture) {
  loadSolid(5, 8, 8, {0, 0, 255});
  buildSquare(1, 4, 0xFFFFFF);
  enter3DMode(1, 100, 90);
  selectMeshTextures(5, -1);
  move3D(0, 0, -3);
  drawObject(1, 0);
  EXPECT_TRUE(near(pixel(80, 60), blue));
  selectMeshTextures(-1, -1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawObject(1, 0);
  EXPECT_EQ(pixel(80, 60), white);
}

TEST_F(Scene, ObjectsOutsideTheFrustumAreNotDrawn) {
  buildCube(1, 0xFFFFFF);
  enter3DMode(1, 100, 90);
  move3D(0, 0, 5);  // behind the camera
  EXPECT_FALSE(drawObject(1, 0));
  move3D(0, 0, -5);
  EXPECT_TRUE(drawObject(1, 0));
  EXPECT_FALSE(drawObject(4095, 0));  // an empty slot
  EXPECT_FALSE(drawObject(4096, 0));
}

TEST_F(Scene, ThreeDModeSetsConeTangentAndFrustum) {
  Dodureda3D& engine = *runtime.engine3D;
  const struct {
    double fov;
    double tangent;
  } cases[] = {{30, std::tan(35 * M_PI / 180)}, {84, std::tan(89 * M_PI / 180)}, {120, std::tan(89 * M_PI / 180)},
               {-60, std::tan(89 * M_PI / 180)}};
  for (const auto& c : cases) {
    enter3DMode(1, 100, c.fov);
    EXPECT_NEAR(engine.coneTangent, c.tangent, c.tangent * 1e-4) << c.fov;
  }
  enter3DMode(2, 50, 90);
  const float* front = engine.frustum[vxl::nearPlane];
  const float* back = engine.frustum[vxl::farPlane];
  EXPECT_NEAR(front[2], -1, 1e-5);
  EXPECT_NEAR(front[3], -2, 1e-4);
  EXPECT_NEAR(back[2], 1, 1e-5);
  EXPECT_NEAR(back[3], 50, 1e-3);
  // An eye on its target leaves the view without a direction instead of
  // dividing by zero.
  setCamera(1, 2, 3, 1, 2, 3);
  for (float value : engine.cameraView) EXPECT_TRUE(std::isfinite(value));
  double x = 5, y = 6, z = 7;
  screenToWorld(80, 60, 0.5, x, y, z);  // a singular view inverts as the identity
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
  enter3DMode(2, 50, 90);
  // The right plane of a 90 degree view at aspect 4:3 leans outwards.
  const float* right = engine.frustum[rightPlane];
  EXPECT_LT(right[0], 0);
  EXPECT_NEAR(right[0] * right[0] + right[1] * right[1] + right[2] * right[2], 1, 1e-5);
}

TEST_F(Scene, ShadowPassDarkensWhereTheStencilWasMarked) {
  buildSquare(1, 1, 0xFFFFFF);
  buildSquare(2, 4, 0xFFFFFF);
  enter3DMode(1, 100, 90);
  move3D(0, 0, -3);
  drawObject(2, 0);                             // a white wall
  runtime.engine3D->setShadowPass(true);        // nothing drawn now reaches the colours
  move3D(0, 0, -2);
  drawObject(1, 0);                             // marks the stencil in front of the wall
  EXPECT_EQ(pixel(80, 60), white);
  endShadowPass3D();                            // as present-frame does
  EXPECT_TRUE(near(pixel(80, 60), Rgba{128, 128, 128, 255}, 2));
  EXPECT_EQ(pixel(80, 20), white);              // wall outside the mark
  endShadowPass3D();                            // not on: nothing happens
  switchTo2D();
  EXPECT_TRUE(near(pixel(80, 60), Rgba{128, 128, 128, 255}, 2));
  EXPECT_EQ(pixel(80, 20), white);
}

// An OBJ model converted to a .ddd file and loaded into a slot.
void loadConverted(TemporaryFiles& files, int slot, const std::vector<std::string>& frames) {
  const ObjConversion made = convertObjToDdd(std::vector<std::string_view>(frames.begin(), frames.end()));
  ASSERT_TRUE(made.error.empty()) << made.error;
  const std::string path = files.write("model" + std::to_string(slot) + ".ddd", made.ddd);
  ASSERT_TRUE(loadObject(path.c_str(), slot));
}

TEST_F(Scene, ConvertedCubeDrawsLikeTheBuiltOne) {
  loadConverted(files, 1, {cubeObj()});
  EXPECT_EQ(countTriangles(1), 12);
  enter3DMode(1, 100, 90);
  move3D(0, 0, -3);
  ASSERT_TRUE(drawObject(1, 0));
  expectBox(litBox(), 68, 48, 91, 71, "converted cube");
}

TEST_F(Scene, ConvertedQuadShowsItsTextureUpright) {
  // Top row red, green; bottom row blue, white.
  loadPicture(6, 2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
  loadConverted(files, 1, {texturedQuadObj()});
  enter3DMode(1, 100, 90);
  selectMeshTextures(6, -1);
  move3D(0, 0, -2.5);  // the quad covers 2 x 2 units: 96 pixels high
  ASSERT_TRUE(drawObject(1, 0));
  const Box box = litBox();
  const int quarterX = (box.right - box.left) / 4, quarterY = (box.bottom - box.top) / 4;
  EXPECT_TRUE(near(pixel(box.left + quarterX, box.top + quarterY), red, 12));
  EXPECT_TRUE(near(pixel(box.right - quarterX, box.top + quarterY), green, 12));
  EXPECT_TRUE(near(pixel(box.left + quarterX, box.bottom - quarterY), blue, 12));
  EXPECT_TRUE(near(pixel(box.right - quarterX, box.bottom - quarterY), white, 12));
}

TEST_F(Scene, SceneListDrawsEachMeshWithItsTexture) {
  writeBmp("red.bmp", 2, 2, std::vector<std::array<uint8_t, 3>>(4, {255, 0, 0}));
  writeBmp("green.bmp", 2, 2, std::vector<std::array<uint8_t, 3>>(4, {0, 255, 0}));
  const std::string obj = texturedQuadObj();
  const ObjConversion quad = convertObjToDdd({obj});
  ASSERT_TRUE(quad.error.empty());
  files.write("left.ddd", quad.ddd);
  files.write("right.ddd", quad.ddd);
  const std::string scene = files.write(
      "pair.ddw",
      textBytes(";DDW two quads\n[textures]\ncount=2\n1=red.bmp\n2=green.bmp\n"
                "[objects]\ncount=2\n1=left.ddd\n1ta=1\n1tb=-1\n2=right.ddd\n2ta=2\n2tb=-1\n"));
  ASSERT_TRUE(loadObject(scene.c_str(), 3));
  ASSERT_EQ(runtime.engine3D->slot(3)->textures.size(), 2u);
  // Both quads stand on the origin: each is shown alone by emptying the other.
  for (int shown : {0, 1}) {
    ASSERT_TRUE(loadObject(scene.c_str(), 3));
    runtime.engine3D->slot(3)->meshes[1 - shown]->frames[0].triangles.clear();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(1, 100, 90);
    move3D(0, 0, -4);
    ASSERT_TRUE(drawObject(3, 0));
    EXPECT_TRUE(near(pixel(80, 60), shown == 0 ? red : green, 8)) << "mesh " << shown;
  }
}

TEST_F(Scene, FramesOfAnAnimatedShapeDrawApart) {
  loadConverted(files, 1, {shiftedTriangleObj(-2), shiftedTriangleObj(2)});
  for (int frame : {0, 1, 7}) {  // frames beyond the last draw the last
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(0.04, 100, -90);
    move3D(0, 0, -5);
    ASSERT_TRUE(drawObject(1, frame));
    const Box box = litBox();
    EXPECT_NEAR((box.left + box.right + 1) / 2.0, frame == 0 ? 50 : 110, 1) << frame;
  }
}

TEST(FrameBlending, PicksTheFramesAndWeightOfEachDraw) {
  const struct {
    int32_t a, b;
    float weight;
    bool animate;
    FrameBlend expected;
  } cases[] = {
      {0, 3, 0.5f, true, {2, 1, 0.5f}},   // position 1.5: frames 1 and 2 half and half
      {5, 3, 0, true, {5, 6, 0}},         // weight 0 from 5 to 3: frame 5 (6 clamped away below)
      {2, 5, 0, false, {2, 5, 0}},        // unanimated weight 0: frame 2
      {3, 3, 0.7f, true, {3, 3, 0}},
      {0, 3, 1.25f, true, {1, 0, 0.25f}},  // beyond 1: the fraction
      {0, 3, -0.5f, true, {2, 1, 0.5f}},
      {0, 40, 0.5f, false, {0, 7, 0.5f}},  // frames clamped to the mesh's
  };
  for (const auto& c : cases) {
    const FrameBlend got = blendFor(8, c.a, c.b, c.weight, c.animate);
    const int32_t second = std::min(c.expected.second, 7);
    EXPECT_EQ(got.first, c.expected.first) << c.a << " " << c.b << " " << c.weight;
    EXPECT_EQ(got.second, second) << c.a << " " << c.b << " " << c.weight;
    EXPECT_NEAR(got.weight, c.expected.weight, 1e-6) << c.a << " " << c.b << " " << c.weight;
  }
}

TEST_F(Scene, BlendedDrawsLandBetweenFrames) {
  // Four frames of a triangle at x = -3, -1, 1, 3.
  loadConverted(files, 1, {shiftedTriangleObj(-3), shiftedTriangleObj(-1), shiftedTriangleObj(1),
                           shiftedTriangleObj(3)});
  const struct {
    double a, b, blend, animate;
    double x;  // where the triangle's centre lands
  } cases[] = {
      {0, 3, 0.5, 1, 0},      // position 1.5
      {0, 3, 0, 0, -3},       // weight 0: exactly frame 0
      {3, 1, 0, 1, 3},        // weight 0 from 3 to 1: frame 3
      {1, 2, 0.25, 0, -0.5},  // a quarter of the way from frame 1 to frame 2
      {0, 3, 1.0 / 3, 1, -1}, // one frame along
  };
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(0.04, 100, -90);
    move3D(0, 0, -5);
    ASSERT_TRUE(drawObjectAnimated(1, c.a, c.b, c.blend, c.animate));
    const Box box = litBox();
    EXPECT_NEAR((box.left + box.right + 1) / 2.0, 80 + 15 * c.x, 1) << c.a << " " << c.b << " " << c.blend;
  }
}

TEST_F(Scene, TextureOffsetShiftsTheCoordinatesOnce) {
  loadPicture(6, 2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
  loadConverted(files, 1, {texturedQuadObj()});
  for (int draw = 0; draw < 3; ++draw) {  // the same picture every time
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(1, 100, 90);
    selectMeshTextures(6, -1);
    setTextureOffset(0.5, 0);  // half the picture across: green on the left
    move3D(0, 0, -2.5);
    ASSERT_TRUE(drawObject(1, 0));
    const Box box = litBox();
    const int quarterX = (box.right - box.left) / 4, quarterY = (box.bottom - box.top) / 4;
    EXPECT_TRUE(near(pixel(box.left + quarterX, box.top + quarterY), green, 12)) << draw;
    EXPECT_TRUE(near(pixel(box.right - quarterX, box.top + quarterY), red, 12)) << draw;
  }
}

}  // namespace
}  // namespace vxl::test

namespace vxl::test {
namespace {

// In debug mode the collision commands draw their query over the scene:
// green for a miss, red for a hit, a ray up to the face it meets.
TEST_F(Scene, CollisionQueriesDrawTheirShapesInDebugMode) {
  buildCube(1, 0xFFFFFF);  // never drawn: only the queries show
  runtime.settings.debugMode = 1;
  auto redAt = [&](int x, int y) {
    const Rgba p = pixel(x, y);
    return p[0] > 200 && p[1] < 80 && p[2] < 80;
  };
  auto count = [&](bool wantRed) {
    return boxOf([&](const uint8_t* p) {
      return wantRed ? p[0] > 200 && p[1] < 80 : p[1] > 200 && p[0] < 80;
    });
  };
  const struct {
    const char* what;
    std::function<double()> query;
    double expected;
    bool red;
    Box where;  // the shape's pixels, screen 160 x 120, 15 pixels a unit
  } cases[] = {
      {"sphere missing", [] { return sphereCollision3D(1, 0, 0.5, -3, 0, -3); }, 0, false, {27, 52, 43, 68}},
      {"sphere hitting", [] { return sphereCollision3D(1, 0, 0.5, 0.8, 0, -3); }, 1, true, {84, 52, 100, 68}},
      {"box missing", [] { return boxCollision3D(1, 0, 0, 3, -3, 1, 1, 1); }, 0, false, {72, 7, 88, 23}},
      {"box hitting", [] { return boxCollision3D(1, 0, 0, 0.9, -3, 1, 1, 1); }, 1, true, {72, 39, 88, 55}},
      {"ray hitting", [] { return rayCollision3D(1, 0, -4, 0, -3, 1, 0, 0); }, 3.5, true, {20, 58, 72, 62}},
      {"ray missing", [] { return rayCollision3D(1, 0, -4, 2.1, -3, 1, 0, 0); }, 0, true, {20, 28, 159, 28}},
  };
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enter3DMode(0.04, 100, -90);
    move3D(0, 0, -3);
    EXPECT_NEAR(c.query(), c.expected, 1e-5) << c.what;
    const Box shown = count(c.red), other = count(!c.red);
    EXPECT_TRUE(other.empty()) << c.what << ": drawn in the other colour";
    EXPECT_NEAR(shown.left, c.where.left, c.red ? 3 : 1) << c.what;
    EXPECT_NEAR(shown.top, c.where.top, c.red ? 3 : 1) << c.what;
    EXPECT_NEAR(shown.right, c.where.right, c.red ? 3 : 1) << c.what;
    EXPECT_NEAR(shown.bottom, c.where.bottom, c.red ? 3 : 1) << c.what;
  }
  // A hit draws 5 pixels wide, a miss 1.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  enter3DMode(0.04, 100, -90);
  move3D(0, 0, -3);
  rayCollision3D(1, 0, -4, 0, -3, 1, 0, 0);
  rayCollision3D(1, 0, -4, 2.1, -3, 1, 0, 0);
  int hitWidth = 0, missWidth = 0;
  for (int y = 50; y < 70; ++y) hitWidth += redAt(40, y);
  for (int y = 20; y < 40; ++y) missWidth += redAt(100, y);
  EXPECT_GE(hitWidth, 4);
  EXPECT_LE(hitWidth, 6);
  EXPECT_EQ(missWidth, 1);
  runtime.settings.debugMode = 0;
}

}  // namespace
}  // namespace vxl::test
