// Meshes without a window: the normal table, the growable lists, building
// triangles, the .ddd loaders and writer, and building objects by commands.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include <vxl/gfx3d.h>

#include "core/runtime_state.h"
#include "gfx3d/ddd_fixtures.h"
#include "gfx3d/ddd_format.h"
#include "gfx3d/engine.h"
#include "gfx3d/normal_table.h"

namespace vxl::test {
namespace {

// Each entry must be unit length and map back to its own index, so no two entries are close enough
// to be confused.
TEST(NormalTable, HoldsTheStandardUnitNormals) {
  EXPECT_FLOAT_EQ(normalTable[0][0], -0.525731f);
  EXPECT_FLOAT_EQ(normalTable[0][1], 0.0f);
  EXPECT_FLOAT_EQ(normalTable[0][2], 0.850651f);
  EXPECT_FLOAT_EQ(normalTable[5][0], 0.0f);
  EXPECT_FLOAT_EQ(normalTable[5][1], 0.0f);
  EXPECT_FLOAT_EQ(normalTable[5][2], 1.0f);
  for (int i = 0; i < normalTableSize; ++i) {
    const float* n = normalTable[i];
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f) << "entry " << i;
    EXPECT_EQ(nearestNormalIndex(n), i);
  }
}

TEST(NormalTable, IndicesOutsideReadAsZero) {
  float n[3] = {9, 9, 9};
  // 162 lies outside the table, so every component is overwritten with 0 rather than left at 9.
  normalForIndex(162, n);
  EXPECT_EQ(n[0], 0);
  EXPECT_EQ(n[1], 0);
  EXPECT_EQ(n[2], 0);
}

// Capacity jumps to 512 on the first append, then by 128 each time it fills: appending the 512th
// element (i = 511) takes it from 512 to 640.
TEST(GrowableList, GrowsTo512ThenInStepsOf128) {
  GrowableList<int32_t> list;
  std::vector<std::pair<int32_t, int32_t>> seen;  // count before the append, capacity after
  for (int32_t i = 0; i < 1000; ++i) {
    const int32_t before = list.capacity();
    list.append(i);
    if (list.capacity() != before) seen.push_back({i, list.capacity()});
  }
  const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 512}, {511, 640}, {639, 768}, {767, 896},
                                                            {895, 1024}, {1023 - 24, 1024}};
  ASSERT_GE(seen.size(), 5u);
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(seen[k], expected[k]);
  for (int32_t i = 0; i < 1000; ++i) ASSERT_EQ(list[i], i);
}

// A source list from a compact description: numbers are vertices (their x
// is the number), 'S', 'F' and 'T' start strips, fans and independent triangles.
GrowableList<MeshVertex> sourceList(const std::string& description) {
  // Only vertices take a number from next, so markers leave gaps in no numbering: "S..F." gives
  // vertices 0, 1 and 2 after their markers.
  GrowableList<MeshVertex> list;
  int32_t next = 0;
  for (char c : description) {
    MeshVertex v{};
    if (c == 'S' || c == 'F' || c == 'T') {
      v.setColour(c == 'S' ? stripMarker : c == 'F' ? fanMarker : independentTrianglesMarker);
    } else {
      v.position[0] = static_cast<float>(next++);
      v.setColour(0xFFFFFF);
    }
    list.append(v);
  }
  return list;
}

// Output vertices are read three at a time and named by their x; the loop stops before an
// incomplete trailing group.
std::vector<std::tuple<int, int, int>> trianglesOf(const std::string& description) {
  GrowableList<MeshVertex> out;
  appendTriangles(sourceList(description), out);
  std::vector<std::tuple<int, int, int>> triangles;
  for (int32_t i = 0; i + 2 < out.count(); i += 3)
    triangles.emplace_back(out[i].position[0], out[i + 1].position[0], out[i + 2].position[0]);
  return triangles;
}

// In a strip every second triangle swaps its first two corners, hence {2, 1, 3}; in "S..F..." the
// fan marker discards the pending 0 and 1, so the fan starts at 2.
TEST(BuildTriangles, GroupsGiveTheirTriangles) {
  using T = std::vector<std::tuple<int, int, int>>;
  const struct {
    const char* description;
    T triangles;
  } cases[] = {
      {"S.....", T{{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
      {"F.....", T{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
      {"T......", T{{0, 1, 2}, {3, 4, 5}}},
      {"......", T{{0, 1, 2}, {3, 4, 5}}},  // no marker: independent triangles
      {"....", T{{0, 1, 2}}},               // a lone vertex left over
      {"S....S...", T{{0, 1, 2}, {2, 1, 3}, {4, 5, 6}}},  // a new strip starts with parity 0
      {"S..F...", T{{2, 3, 4}}},            // a marker drops the pending vertices
  };
  for (const auto& c : cases) EXPECT_EQ(trianglesOf(c.description), c.triangles) << c.description;
}

// Points TMPDIR at the temporary files' folder so the engine's ErrorLog.txt lands there, and
// deletes any old log so each test reads only its own messages; TearDown restores TMPDIR and
// empties every slot.
class MeshFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runtime.engine3D) runtime.engine3D = new Dodureda3D(nullptr);
    previousTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", folder().c_str(), 1);
    std::filesystem::remove(folder() / "ErrorLog.txt");
  }
  void TearDown() override {
    if (previousTmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", previousTmp.c_str(), 1);
    for (ObjectSlot& s : runtime.engine3D->objects) runtime.engine3D->clearSlot(s);
  }
  std::filesystem::path folder() {
    // Writes an empty probe file only to learn which directory the temporary files live in.
    const std::string path = files.write("probe", {});
    return std::filesystem::path(path).parent_path();
  }
  std::string errorLog() {
    std::ifstream in(folder() / "ErrorLog.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Dereferences the slot and mesh pointers without checks, so the slot must already hold at least
  // k + 1 meshes.
  MeshObjectX& mesh(int slot, int k = 0) { return *runtime.engine3D->slot(slot)->meshes[k]; }
  bool load(const std::string& name, const Bytes& bytes, int slot = 1) {
    return loadObject(files.write(name, bytes).c_str(), slot);
  }

  TemporaryFiles files;
  std::string previousTmp;
};

// Two frames of one triangle; positions are whole halves so that the
// quantised format holds them exactly.
DddFile triangleFile(double version) {
  DddFile file;
  file.version = version;
  file.palette = {0x0000FF, 0x00FF00};
  file.pairs = {{0, 0}, {1, 0.25f}, {0.5f, 1}};
  file.frames = {{{-1, 0, 0.5f, 5, 0}, {1, 0, 0.5f, 5, 1}, {0, 2, -0.5f, 0, 0}},
                 {{-1, 0.5f, 0, 5, 0}, {1, 0.5f, 0, 5, 1}, {0, 1.5f, -1, 0, 0}}};
  // With offset 4 and scale 0.5 every coordinate used, from -1 to 2, quantises to a whole byte
  // between 2 and 8 and reads back exactly.
  file.offset[0] = file.offset[1] = file.offset[2] = 4;
  file.scale[0] = file.scale[1] = file.scale[2] = 0.5f;
  return file;
}

TEST_F(MeshFiles, QuantisedAndFloatFramesLoadTheSameVertices) {
  ASSERT_TRUE(load("new.ddd", triangleFile(2.0).bytes(), 1));
  ASSERT_TRUE(load("old.ddd", triangleFile(1.02).bytes(), 2));
  ASSERT_EQ(mesh(1).frames.count(), 2);
  ASSERT_EQ(mesh(2).frames.count(), 2);
  for (int f = 0; f < 2; ++f)
    for (int i = 0; i < 3; ++i) {
      const MeshVertex& a = mesh(1).frames[f].source[i];
      const MeshVertex& b = mesh(2).frames[f].source[i];
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(a.position[k], b.position[k]) << f << " " << i;
      EXPECT_FLOAT_EQ(a.texture[0], b.texture[0]);
      EXPECT_FLOAT_EQ(a.texture[1], b.texture[1]);
      EXPECT_EQ(a.colour, b.colour);
    }
  const MeshVertex& v = mesh(1).frames[0].source[2];
  EXPECT_FLOAT_EQ(v.position[1], 2.0f);
  EXPECT_FLOAT_EQ(v.texture[1], 1.0f);
  // Normal index 0 is the table's first entry, whose x is -0.525731.
  EXPECT_FLOAT_EQ(v.normal[0], -0.525731f);
  EXPECT_EQ(mesh(1).frames[0].source[1].colour, 0x00FF00);
  EXPECT_FLOAT_EQ(mesh(1).frames[0].source[1].colourFloats[1], 1.0f);
  // Three entries make the one triangle built from the three source vertices.
  EXPECT_EQ(mesh(1).frames[0].triangles.count(), 3);
  EXPECT_EQ(countTriangles(1), 1);
  EXPECT_EQ(mesh(1).hasVertexColours, 1);
}

TEST_F(MeshFiles, OnlyVersionsFrom102To2Load) {
  // Versions below 1.02, above 2 and NaN are refused, and the slot is left unused.
  for (double version : {1.0, 1.01, 2.01, -2.0, std::nan("")}) {
    EXPECT_FALSE(load("v.ddd", triangleFile(version).bytes())) << version;
    EXPECT_FALSE(runtime.engine3D->slot(1)->inUse);
  }
  EXPECT_NE(errorLog().find("Wrong .ddd version.\r\n"), std::string::npos);
  for (double version : {1.02, 1.5, 2.0}) EXPECT_TRUE(load("v.ddd", triangleFile(version).bytes())) << version;
}

TEST_F(MeshFiles, IndicesBeyondTheTablesReadSafely) {
  DddFile file = triangleFile(2.0);
  file.frames[0][0].normal = 200;  // beyond the normal table
  file.frames[0][1].colour = 7;    // beyond the palette
  file.pairs.resize(1);            // too few texture coordinates
  ASSERT_TRUE(load("odd.ddd", file.bytes()));
  const auto& source = mesh(1).frames[0].source;
  EXPECT_EQ(source[0].normal[0], 0);
  EXPECT_EQ(source[0].normal[2], 0);
  EXPECT_EQ(source[1].colour, 0xFFFFFF);
  EXPECT_EQ(source[1].colourFloats[0], 1.0f);
  EXPECT_EQ(source[2].texture[0], 0);
  EXPECT_EQ(source[2].texture[1], 0);
}

TEST_F(MeshFiles, CountsBeyondTheDataFailInsteadOfAllocating) {
  const Bytes good = triangleFile(2.0).bytes();
  // Frame count at byte 12, palette count at 16, pair count at 20, first
  // frame's vertex count after the palette and pairs.
  for (size_t at : {size_t{12}, size_t{16}, size_t{20}, size_t{24 + 8 + 24}}) {
    Bytes bad = good;
    // Puts 0x7F in the high byte of the little-endian count, lifting it above two billion, far
    // beyond the bytes that follow.
    bad[at + 3] = 0x7F;
    EXPECT_FALSE(load("big.ddd", bad)) << at;
  }
  // Cut short: what cannot be read counts as 0, and an empty first frame fails.
  EXPECT_FALSE(load("cut.ddd", Bytes(good.begin(), good.begin() + 14)));
  // A float vertex takes 3 x 4 + 2 = 14 bytes, so this removes exactly the second frame's three
  // vertices.
  Bytes cut(good.begin(), good.end() - 3 * 14);  // the second frame's vertices missing
  EXPECT_FALSE(load("cut.ddd", cut));
}

TEST_F(MeshFiles, TextMeshesOfBothVersions) {
  const std::string faces =
      "2  0 0  1 0.5\n"
      "1  255 0 0  4  0 0  1 1  2 1  3 0   # a red quad\n";
  // The one quad becomes a fan marker plus four corners; its corner "2 1" names vertex 2, (1, 1,
  // 0), and pair 1, (1, 0.5), whose v is stored negated.
  ASSERT_TRUE(load("a.ddd", textBytes("DDDA 1.0 # no normals\n" + faces +
                                      "1 4  0 0 0  1 0 0  1 1 0  0 1 0\n")));
  MeshObjectX& plain = mesh(1);
  ASSERT_EQ(plain.frames[0].source.count(), 5);  // the fan marker and four corners
  EXPECT_EQ(plain.frames[0].source[0].colour, fanMarker);
  const MeshVertex& third = plain.frames[0].source[3];
  EXPECT_FLOAT_EQ(third.position[0], 1);
  EXPECT_FLOAT_EQ(third.position[1], 1);
  EXPECT_FLOAT_EQ(third.texture[0], 1);
  EXPECT_FLOAT_EQ(third.texture[1], -0.5f);
  EXPECT_EQ(third.colour, 0x0000FF);
  EXPECT_EQ(plain.palette.count(), 2);
  EXPECT_EQ(third.paletteIndex, 1u);
  EXPECT_EQ(plain.normalsPresent, 0);
  // The four-corner fan gives two triangles.
  EXPECT_EQ(countTriangles(1), 2);

  // Version 1.1 adds a normal after each vertex position.
  ASSERT_TRUE(load("b.ddd", textBytes("DDDA 1.1\n" + faces +
                                      "1 4  0 0 0 0 0 1  1 0 0 0 0 1  1 1 0 0 0 1  0 1 0 0 0 1\n")));
  EXPECT_FLOAT_EQ(mesh(1).frames[0].source[2].normal[2], 1);
  EXPECT_EQ(mesh(1).normalsPresent, 1);

  // Header version 1.2 and the DDDB tag are both refused.
  EXPECT_FALSE(load("c.ddd", textBytes("DDDA 1.2\n" + faces + "1 4 0 0 0 1 0 0 1 1 0 0 1 0\n")));
  EXPECT_FALSE(load("d.ddd", textBytes("DDDB 1.0\n" + faces + "1 4 0 0 0 1 0 0 1 1 0 0 1 0\n")));
  // A corner naming a vertex the frame does not have.
  EXPECT_FALSE(load("e.ddd", textBytes("DDDA 1.0\n" + faces + "1 3 0 0 0 1 0 0 1 1 0\n")));
}

TEST_F(MeshFiles, SceneListNumbersTexturesFromOne) {
  files.write("one.ddd", triangleFile(2.0).bytes());
  files.write("two.ddd", triangleFile(1.02).bytes());
  const std::string scene =
      ";DDW scene\n[textures]\ncount=1\n1=missing.png\n"
      "[objects]\ncount=2\n1=one.ddd\n1ta=1\n2=two.ddd\n2ta=0\n2tb=-1\n";
  ASSERT_TRUE(load("scene.ddw", textBytes(scene), 3));
  ObjectSlot& slot = *runtime.engine3D->slot(3);
  EXPECT_TRUE(slot.inUse);
  EXPECT_TRUE(slot.multiMesh);
  ASSERT_EQ(slot.meshes.count(), 2);
  EXPECT_EQ(slot.textures.size(), 1u);
  EXPECT_EQ(mesh(3, 0).textureA, 0);
  EXPECT_EQ(mesh(3, 1).textureA, 0);
  EXPECT_EQ(mesh(3, 0).textureB, 0);  // a missing key reads as 0
  EXPECT_EQ(mesh(3, 1).textureB, -1);
  EXPECT_EQ(countTriangles(3), 2);
  // The second mesh comes from the quantised file, whose second frame's last vertex has y = 1.5.
  EXPECT_EQ(mesh(3, 1).frames[1].source[2].position[1], 1.5f);
}

void buildQuad(int slot, int32_t colourA, int32_t colourB) {
  beginObject(slot);
  addObjectVertex(0, 0, 0, 0, 0, colourA);
  addObjectVertex(1, 0, 0, 1, 0, colourA);
  addObjectVertex(0, 1, 0, 0, 1, colourB);
  addObjectVertex(1, 1, 0, 1, 1, colourB);
  endObject();
}

TEST_F(MeshFiles, SavedObjectsLoadBackTheSame) {
  buildQuad(4, 0x123456, 0xFFFFFF);
  MeshObjectX& built = mesh(4);
  // The four vertices yield two triangles, six entries.
  ASSERT_EQ(built.frames[0].triangles.count(), 6);
  EXPECT_FLOAT_EQ(built.frames[0].source[3].texture[1], -1.0f);  // v is stored negated
  EXPECT_FLOAT_EQ(built.frames[0].source[1].normal[2], 1.0f);     // welded automatic normals
  const std::string path = files.write("saved.ddd", {});
  ASSERT_TRUE(saveObject(path.c_str(), 4));
  ASSERT_TRUE(loadObject(path.c_str(), 5));
  const auto& a = built.frames[0].source;
  const auto& b = mesh(5).frames[0].source;
  ASSERT_EQ(a.count(), b.count());
  for (int32_t i = 0; i < a.count(); ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(a[i].position[k], b[i].position[k]);
    EXPECT_FLOAT_EQ(a[i].texture[0], b[i].texture[0]);
    EXPECT_FLOAT_EQ(a[i].texture[1], b[i].texture[1]);
    EXPECT_EQ(a[i].colour, b[i].colour);
    const float dot = a[i].normal[0] * b[i].normal[0] + a[i].normal[1] * b[i].normal[1] + a[i].normal[2] * b[i].normal[2];
    if (!isGroupMarker(a[i].colour)) {
      // Saved normals are snapped to table entries, so only their direction is compared; group
      // markers are skipped.
      EXPECT_GT(dot, 0.95f) << i;  // the table's spacing
    }
  }
  EXPECT_EQ(countTriangles(5), 2);
}

TEST_F(MeshFiles, SavingToMemoryNamesOrEmptySlotsWritesNothing) {
  buildQuad(4, 0x123456, 0xFFFFFF);
  EXPECT_FALSE(saveObject("mem://      10.       1", 4));
  EXPECT_FALSE(std::filesystem::exists("mem:"));
  const std::string path = (folder() / "empty.ddd").string();
  // Slot 6 was never built, so saving it fails without creating the file.
  EXPECT_FALSE(saveObject(path.c_str(), 6));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(MeshFiles, BuildingWithOneVertexClearsTheMesh) {
  beginObject(7);
  // One vertex cannot form a triangle: the slot is claimed but its mesh ends with no frames.
  addObjectVertex(1, 2, 3, 0, 0, -1);
  endObject();
  ObjectSlot& slot = *runtime.engine3D->slot(7);
  EXPECT_TRUE(slot.inUse);
  ASSERT_EQ(slot.meshes.count(), 1);
  EXPECT_TRUE(slot.meshes[0]->frames.empty());
  EXPECT_EQ(countTriangles(7), 0);
  addObjectVertex(1, 2, 3, 0, 0, 0);  // nothing is under construction now
  EXPECT_TRUE(slot.meshes[0]->frames.empty());
}

TEST_F(MeshFiles, SlotsOutsideTheTableDoNothing) {
  // -1, 4096 and 1e12 all fall outside the slot table, so each call below returns or leaves
  // nothing.
  for (double slot : {-1.0, 4096.0, 1e12}) {
    EXPECT_FALSE(loadObject("nothing.ddd", slot));
    EXPECT_EQ(countTriangles(slot), 0);
    beginObject(slot);
    addObjectVertex(0, 0, 0, 0, 0, 0);
    endObject();
    EXPECT_FALSE(saveObject("x.ddd", slot));
    NumberArray face;
    readFace(slot, 0, 0, face);
    // Even for a slot outside the table, readFace still redimensions the array to three rows.
    EXPECT_EQ(face.dims[0], 3);
  }
  // Slot 0 is still free, so no out-of-range call above fell back on it.
  EXPECT_EQ(firstFreeObject(), 0);
  buildQuad(0, 0, 0);
  EXPECT_EQ(firstFreeObject(), 1);
}

TEST_F(MeshFiles, ReadFaceNumbersFacesOverAllMeshes) {
  files.write("one.ddd", triangleFile(2.0).bytes());
  ASSERT_TRUE(load("scene.ddw", textBytes(";DDW\n[objects]\ncount=2\n1=one.ddd\n2=one.ddd\n"), 3));
  NumberArray face;
  // The arguments are slot, frame and face; faces are counted across meshes, so face 1 is the
  // second mesh's only triangle.
  readFace(3, 1, 1, face);  // the second mesh's triangle, frame 1
  // Rows are corners; columns 0 to 2 hold the position, 3 and 4 the texture pair, 5 the colour,
  // and column 8 the normal's z (normal index 5 is (0, 0, 1)).
  EXPECT_EQ(face(2, 0), 0);
  EXPECT_FLOAT_EQ(face(2, 1), 1.5f);
  EXPECT_FLOAT_EQ(face(2, 2), -1);
  EXPECT_FLOAT_EQ(face(1, 3), 1);
  EXPECT_FLOAT_EQ(face(1, 4), 0.25f);
  EXPECT_EQ(face(1, 5), 0x00FF00);
  EXPECT_FLOAT_EQ(face(0, 8), 1);
  // Frame 9 is past the two frames, so the last frame is read; face 0 is the first mesh's
  // triangle.
  readFace(3, 9, 0, face);  // frames beyond the mesh's are clamped to the last
  EXPECT_FLOAT_EQ(face(2, 1), 1.5f);
  NumberArray fresh;
  // Face 2 does not exist, so the array is only redimensioned to 3 x 9 and left all zero.
  readFace(3, 0, 2, fresh);  // beyond the last face: as redimensioned
  EXPECT_EQ(fresh.dims[1], 9);
  EXPECT_EQ(fresh(2, 1), 0);
}

}  // namespace
}  // namespace vxl::test
