#pragma once
// Mesh objects: animation frames of vertices, a colour palette and the
// triangle lists built from the frames.

#include <cstdint>
#include <memory>

#include "gfx3d/growable_list.h"

namespace vxl {

struct CollisionBounds;

// Colours of vertices that are no vertices but start a group of the kind.
constexpr int32_t independentTrianglesMarker = -1;
constexpr int32_t stripMarker = -2;
constexpr int32_t fanMarker = -3;
constexpr int32_t noVertexColour = -4;  // drawn white, like the markers

inline bool isGroupMarker(int32_t colour) { return colour <= -1 && colour >= -3; }
// Markers and -4 stand for no colour of their own.
inline bool isColourless(int32_t colour) { return colour <= -1 && colour >= -4; }

// One vertex as stored and drawn: 22 four-byte words.
struct MeshVertex {
  float position[3];
  float normal[3];
  float texture[2];    // u, v
  float lightVector[3];  // DOT3 light vector, written while drawing
  float tangent[3];
  float bitangent[3];  // [0] and [1] carry palette-texture coordinates while cel shading
  int32_t colour;      // 0xBBGGRR, or a group marker
  uint32_t paletteIndex;  // low byte: the colour's place in the palette
  float colourFloats[3];  // red, green, blue in 0..1

  // Colour and its floats; colourless values read as white.
  void setColour(int32_t value);
};
static_assert(sizeof(MeshVertex) == 22 * 4, "a mesh vertex is 22 words");

struct MeshFrame {
  GrowableList<MeshVertex> source;     // vertices and group markers
  GrowableList<MeshVertex> triangles;  // three vertices a triangle
  float radius = 0;
  float centre[3] = {0, 0, 0};
  // Built by the first collision query on the frame (gfx3d/collision.h).
  mutable std::shared_ptr<const CollisionBounds> collisionBounds;
};

class MeshObject {
 public:
  MeshObject() = default;
  virtual ~MeshObject() = default;
  MeshObject(const MeshObject&) = delete;
  MeshObject& operator=(const MeshObject&) = delete;

  virtual void buildTriangles() {}

  GrowableList<MeshFrame> frames;
  GrowableList<MeshVertex> currentFrame;  // the triangle vertices being drawn
  GrowableList<int32_t> palette;
  int32_t normalsPresent = 0;
  int32_t shadowData = 0;
  uint8_t hasVertexColours = 0;
};

// One edge of a triangle and the triangle across it.
struct EdgeNeighbour {
  int32_t triangle = -1;
  uint8_t silhouette = 0;
};

class MeshObjectX : public MeshObject {
 public:
  void buildTriangles() override;

  // Empties frames and the current-frame buffer; `full` also frees the
  // palette, the adjacency and the facing flags. GL objects are forgotten
  // here and deleted by releaseGlObjects while the context lives.
  void clear(bool full);
  // Deletes the buffer objects and the palette texture (context alive only).
  void releaseGlObjects(bool contextAlive);

  uint32_t buffers[2] = {0, 0};  // dynamic, static
  uint32_t paletteTexture = 0;
  float paletteRowHeight = 0;  // reciprocal of the palette texture's rows
  GrowableList<EdgeNeighbour> adjacency;
  GrowableList<uint8_t> facing;
  int32_t textureA = -1;  // into the object's texture table; negative = none
  int32_t textureB = -1;
  int32_t tangentsPresent = 0;
};

// Rebuilds the palette from the vertices' colours, in order of first use,
// and sets each vertex's palette index.
void rebuildPalette(MeshObject& mesh);

// Centre (average of the triangle vertices) and radius of every frame.
void computeBounds(MeshObject& mesh);

// Walks the groups of a source list, calling emit(a, b, c) with the source
// indices of each triangle.
template <typename Emit>
void walkTriangles(const GrowableList<MeshVertex>& source, Emit&& emit) {
  int32_t pending[3];
  int32_t pendingCount = 0;
  int32_t kind = independentTrianglesMarker;
  int32_t parity = 0;
  for (int32_t i = 0; i < source.count(); ++i) {
    const int32_t colour = source[i].colour;
    if (isGroupMarker(colour)) {
      kind = colour;
      pendingCount = 0;
      if (colour == stripMarker) parity = 0;
      continue;
    }
    pending[pendingCount++] = i;
    if (pendingCount < 3) continue;
    emit(pending[0], pending[1], pending[2]);
    if (kind == independentTrianglesMarker) {
      pendingCount = 0;
    } else if (kind == fanMarker) {
      pending[1] = pending[2];
      pendingCount = 2;
    } else {
      pending[parity == 0 ? 0 : 1] = pending[2];
      parity ^= 1;
      pendingCount = 2;
    }
  }
}

// Appends the triangles of a source list to `out` (markers start groups:
// independent triangles, strips with alternating winding, fans).
void appendTriangles(const GrowableList<MeshVertex>& source, GrowableList<MeshVertex>& out);
// The number of triangles the source list gives.
int32_t countTriangles(const GrowableList<MeshVertex>& source);

// Normals (and with `tangents` tangents and bitangents) from the faces:
// each vertex gets the normalised sum of the face normals around it; with
// `weld` vertices in the same place share their sums. Rebuilds the
// triangles.
void makeAutomaticNormals(MeshObjectX& mesh, bool weld, bool tangents);

// The two frames a draw blends, first + weight x (second - first). With
// `animate` the weight is the position between frames a and b (frames in
// between included); without it a and b are blended directly. Frame numbers
// end up within the mesh's frames.
struct FrameBlend {
  int32_t first;
  int32_t second;
  float weight;
};
FrameBlend blendFor(int32_t frameCount, int32_t a, int32_t b, float weight, bool animate);

// A frame number clamped to the mesh's frames (0 for a mesh without any).
int32_t clampFrame(const MeshObject& mesh, int32_t frame);

}  // namespace vxl
