// The OBJ converter: what it makes of faces, objects and keyframes.

#include <gtest/gtest.h>

#include <memory>

#include "gfx3d/ddd_format.h"
#include "gfx3d/model_fixtures.h"
#include "tools/obj_converter.h"

namespace vxl::test {
namespace {

// Checks that the conversion reported no error, reads its .ddd bytes into a fresh mesh and builds
// its triangle list. These checks don't abort, so a mesh is returned even when the read fails.
std::unique_ptr<MeshObjectX> loaded(const ObjConversion& made) {
  auto mesh = std::make_unique<MeshObjectX>();
  EXPECT_TRUE(made.error.empty()) << made.error;
  EXPECT_TRUE(readDddBytes(*mesh, made.ddd.data(), made.ddd.size()));
  mesh->buildTriangles();
  return mesh;
}

TEST(ObjConverter, CubeBecomesTwelveTrianglesWithItsTextureCoordinates) {
  const std::string cube = cubeObj();
  const ObjConversion made = convertObjToDdd({cube});
  // Six quads, each fanned into two triangles.
  EXPECT_EQ(made.triangles, 12);
  const auto owner = loaded(made);
  MeshObjectX& mesh = *owner;
  ASSERT_EQ(mesh.frames.count(), 1);
  const auto& triangles = mesh.frames[0].triangles;
  // Three entries per triangle: 12 × 3 = 36.
  ASSERT_EQ(triangles.count(), 36);
  // The +z face's first triangle: (-0.5, -0.5), (0.5, -0.5), (0.5, 0.5).
  EXPECT_FLOAT_EQ(triangles[1].position[0], 0.5f);
  // Entry 1 is the second corner of the first triangle, taken from "6/2": vertex 6 at (0.5, -0.5,
  // 0.5). Entry 2 comes from "7/3", so its texture is (1, 1).
  EXPECT_FLOAT_EQ(triangles[1].position[2], 0.5f);
  EXPECT_FLOAT_EQ(triangles[2].texture[0], 1);
  EXPECT_FLOAT_EQ(triangles[2].texture[1], 1);
  // Without normals in the file the faces give them.
  EXPECT_FLOAT_EQ(triangles[0].normal[2], 1);
}

TEST(ObjConverter, NegativeIndicesNormalsAndTriangles) {
  const std::string quad = texturedQuadObj();
  const auto owner = loaded(convertObjToDdd({quad}));
  MeshObjectX& mesh = *owner;
  const auto& source = mesh.frames[0].source;
  ASSERT_EQ(source.count(), 6);  // two triangles need no marker
  // Corner 2 of the first face is -2/-2, counted back from the four vertices read so far: vertex 3
  // at (1, 1, 0) with texture (1, 1).
  EXPECT_FLOAT_EQ(source[2].position[0], 1);
  EXPECT_FLOAT_EQ(source[2].texture[1], 1);
  EXPECT_FLOAT_EQ(source[5].normal[2], 1);
}

TEST(ObjConverter, KeyframesBecomeFrames) {
  const std::string a = shiftedTriangleObj(0), b = shiftedTriangleObj(2);
  const ObjConversion made = convertObjToDdd({a, b});
  EXPECT_EQ(made.frames, 2);
  const auto owner = loaded(made);
  MeshObjectX& mesh = *owner;
  ASSERT_EQ(mesh.frames.count(), 2);
  // Frame b was shifted by 2, so its first vertex lies at 2 - 0.5 = 1.5, and frame a's at -0.5.
  EXPECT_FLOAT_EQ(mesh.frames[1].source[0].position[0], 1.5f);
  EXPECT_FLOAT_EQ(mesh.frames[0].source[0].position[0], -0.5f);
}

TEST(ObjConverter, RefusesWhatItCannotConvert) {
  const struct {
    std::vector<std::string> frames;
    const char* error;
  } cases[] = {
      {{"v 0 0 0\n"}, "no faces"},
      {{"v 0 0 0\nv 1 0 0\nf 1 2\n"}, "three corners"},
      {{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n"}, "missing vertex"},
      {{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/5 2 3\n"}, "missing vertex"},
      {{"v 0 x 0\n"}, "number"},
      {{shiftedTriangleObj(0), cubeObj()}, "other faces"},
  };
  for (const auto& c : cases) {
    // The views point into c.frames, which outlives the call.
    const ObjConversion made = convertObjToDdd(std::vector<std::string_view>(c.frames.begin(), c.frames.end()));
    // Each refusal leaves no bytes, and the error contains the cause as a substring.
    EXPECT_TRUE(made.ddd.empty());
    EXPECT_NE(made.error.find(c.error), std::string::npos) << made.error;
  }
}

TEST(ObjConverter, SeveralObjectsJoinOneMesh) {
  // Face indices run across objects: after the first object's three vertices, the second object's
  // vertices are 4 to 7.
  const std::string two = shiftedTriangleObj(0) + "o second\nv 5 5 5\nv 6 5 5\nv 5 6 5\nv 5 5 6\nf 4 5 6 7\n";
  const auto owner = loaded(convertObjToDdd({two}));
  MeshObjectX& mesh = *owner;
  EXPECT_EQ(mesh.frames[0].triangles.count(), 9);  // a triangle and a quad fan
}

}  // namespace
}  // namespace vxl::test
