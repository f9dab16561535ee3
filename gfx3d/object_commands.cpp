// The object commands: loading, saving, building by vertices, queries.

#include <vxl/gfx3d.h>

#include "core/errors.h"
#include "files/pack_resolver.h"
#include "gfx3d/command_layer.h"
#include "gfx3d/ddd_format.h"
#include "gfx3d/engine.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

// The error code loadObject sets on every failure, whether the engine is missing, the slot is
// missing or the file cannot be found or read.
constexpr int32_t noSuchFile = 3;

// Gives the first frame of the first mesh in the slot that beginObject opened. It returns null
// while no object is being built (buildingSlot is -1) or when that slot has no mesh or frame, so
// the vertex commands then do nothing.
MeshFrame* frameUnderConstruction() {
  ObjectSlot* slot = objectSlot(commandLayer3D.buildingSlot);
  if (commandLayer3D.buildingSlot < 0 || !slot || slot->meshes.empty() || slot->meshes[0]->frames.empty())
    return nullptr;
  return &slot->meshes[0]->frames[0];
}

// Appends a vertex that is all zero except for its colour, which carries the marker value.
// beginObject and newObjectStrip use it with stripMarker to start each strip in the source list.
void appendMarker(MeshFrame& frame, int32_t marker) {
  MeshVertex v{};
  v.setColour(marker);
  frame.source.append(v);
}

}  // namespace

// The error code is cleared first, so a successful load leaves it clear. The slot is emptied both
// before and after a failed read, so a half-loaded file never stays in the slot.
bool loadObject(const TextValue& file, double slotNumber) {
  clearErrorCode();
  Dodureda3D* engine = engine3D();
  ObjectSlot* slot = objectSlot(slotNumber);
  if (!engine || !slot) {
    setErrorCode(noSuchFile);
    return false;
  }
  drawingEngine3D();  // textures are deleted and made below: the 2D state goes first
  engine->clearSlot(*slot);
  const ResolvedFile resolved = resolveMediaFile(file.view());
  // The resolved name is the file that is read. The name as given is passed along so that a scene
  // list can find its own files in the folder it was given from.
  if (!resolved || !loadObjectIntoSlot(*engine, *slot, resolved.name, file.view())) {
    engine->clearSlot(*slot);
    setErrorCode(noSuchFile);
    return false;
  }
  return true;
}

// Only the slot's first mesh is written, so a scene-list slot saves only its first object. No
// error code is set here.
bool saveObject(const TextValue& file, double slotNumber) {
  ObjectSlot* slot = objectSlot(slotNumber);
  if (!slot || slot->meshes.empty()) return false;
  return saveDddFile(*slot->meshes[0], file.view());
}

// Returns the index of the first slot whose inUse is zero, or -1 when there is no engine or every
// slot is taken.
double firstFreeObject() {
  Dodureda3D* engine = engine3D();
  if (!engine) return -1;
  for (int32_t i = 0; i < engine->objects.count(); ++i)
    if (!engine->objects[i].inUse) return i;
  return -1;
}

// Adds up the vertices of every mesh's first-frame triangle list and divides the total once. For
// example, meshes with 6 and 3 vertices give 9 / 3 = 3 triangles.
double countTriangles(double slotNumber) {
  ObjectSlot* slot = objectSlot(slotNumber);
  if (!slot) return 0;
  int64_t vertices = 0;
  for (const auto& mesh : slot->meshes)
    if (!mesh->frames.empty()) vertices += mesh->frames[0].triangles.count();
  return static_cast<double>(vertices / 3);
}

void beginObject(double slotNumber) {
  Dodureda3D* engine = engine3D();
  ObjectSlot* slot = objectSlot(slotNumber);
  // Building is cancelled before any check, so a failed beginObject leaves no frame for
  // addObjectVertex to add to.
  commandLayer3D.buildingSlot = -1;
  if (!engine || !slot) return;
  drawingEngine3D();  // the slot's textures are deleted: the 2D state goes first
  engine->clearSlot(*slot);
  auto mesh = std::make_unique<MeshObjectX>();
  // The new frame's source list opens with a strip marker, so the first strip needs no
  // newObjectStrip.
  appendMarker(mesh->frames.append(MeshFrame()), stripMarker);
  slot->meshes.append(std::move(mesh));
  commandLayer3D.buildingSlot = integerArgument(slotNumber);
}

void addObjectVertex(double x, double y, double z, double u, double v, double colour) {
  MeshFrame* frame = frameUnderConstruction();
  if (!frame) return;
  MeshVertex vertex{};
  vertex.position[0] = static_cast<float>(x);
  vertex.position[1] = static_cast<float>(y);
  vertex.position[2] = static_cast<float>(z);
  vertex.texture[0] = static_cast<float>(u);
  vertex.texture[1] = static_cast<float>(-v);
  vertex.setColour(integerArgument(colour));
  frame->source.append(vertex);
}

void newObjectStrip() {
  if (MeshFrame* frame = frameUnderConstruction()) appendMarker(*frame, stripMarker);
}

// Building ends even when the checks below fail. The source count includes the opening marker:
// begin plus one vertex gives 2 entries and the mesh is cleared, while begin plus two vertices
// gives 3 and is built. The slot stays marked in use in both cases.
void endObject() {
  MeshFrame* frame = frameUnderConstruction();
  ObjectSlot* slot = objectSlot(commandLayer3D.buildingSlot);
  commandLayer3D.buildingSlot = -1;
  if (!frame || !slot || !engine3D()) return;
  slot->inUse = 1;
  MeshObjectX& mesh = *slot->meshes[0];
  if (frame->source.count() <= 2) {
    mesh.clear(false);
    return;
  }
  rebuildPalette(mesh);
  const int32_t mode = engine3D()->autoNormalMode;
  // Mode 1 or 2 makes the normals, and only mode 2 passes true.
  if (mode != 0) makeAutomaticNormals(mesh, mode == 2, false);
  mesh.buildTriangles();
  computeBounds(mesh);
}

void setAutoNormalMode(double mode) {
  if (Dodureda3D* engine = engine3D()) {
    // The value is wrapped into 0 to 2 even when negative: -1 % 3 is -1, which becomes 2, and 4
    // becomes 1.
    const int32_t n = integerArgument(mode) % 3;
    engine->autoNormalMode = n < 0 ? n + 3 : n;
  }
}

void readFace(double slotNumber, double frameNumber, double face, NumberArray& corners) {
  // The array is redimensioned before any check, so every early return still leaves it at this
  // shape.
  redimension(corners, 3, 9, 0, 0);
  ObjectSlot* slot = objectSlot(slotNumber);
  if (!slot) return;
  // Face numbers run on across the meshes in order. With meshes of 4 and 5 faces, face 6 skips the
  // first mesh (6 - 4 = 2) and reads face 2 of the second mesh.
  int64_t wanted = integerArgument(face);
  if (wanted < 0) return;
  for (const auto& mesh : slot->meshes) {
    if (mesh->frames.empty()) continue;
    const MeshFrame& frame = mesh->frames[clampFrame(*mesh, integerArgument(frameNumber))];
    const int64_t faces = frame.triangles.count() / 3;
    if (wanted >= faces) {
      wanted -= faces;
      continue;
    }
    for (int32_t c = 0; c < 3; ++c) {
      const MeshVertex& v = frame.triangles[static_cast<int32_t>(wanted * 3 + c)];
      // Each row c holds one corner as position, texture, colour and normal, in that order.
      const double values[9] = {v.position[0], v.position[1], v.position[2], v.texture[0], v.texture[1],
                                static_cast<double>(v.colour), v.normal[0], v.normal[1], v.normal[2]};
      for (int32_t k = 0; k < 9; ++k) corners(c, k) = values[k];
    }
    return;
  }
}

double lastHitFace() { return commandLayer3D.lastHitFace; }

}  // namespace vxl
