// The collision commands: queries placed by the current transform, the last
// hit face, and the query shapes drawn while debug drawing is on.

#include <vxl/gfx3d.h>

#include <cmath>

#include "core/runtime_state.h"
#include "gfx3d/collision.h"
#include "gfx3d/command_layer.h"
#include "gfx3d/debug_drawing.h"
#include "gfx3d/engine.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

// Colours keep red in the low byte and blue in the high byte, the order the debug lines unpack
// them in.
constexpr int32_t missColour = 0x00FF00;  // green
constexpr int32_t hitColour = 0x0000FF;   // red
// A ray that hit nothing returns 0, so its debug line is drawn this long instead.
constexpr float rayMissLength = 1000;

// Debug shapes are drawn only when the debug mode setting is nonzero and a drawing engine is
// present.
bool debugDrawing() { return runtime.settings.debugMode != 0 && drawingEngine3D() != nullptr; }

}  // namespace

bool sphereCollision3D(double slotNumber, double frame, double radius, double x, double y, double z) {
  // Cleared first, so an early return for a missing engine or slot leaves no face from an earlier
  // query behind.
  commandLayer3D.lastHitFace = -1;
  Dodureda3D* engine = engine3D();
  const ObjectSlot* slot = objectSlot(slotNumber);
  if (!engine || !slot) return false;
  const Vector3 centre = vector3(x, y, z);
  int32_t face = -1;
  // The slot is placed by the engine's composed current transform; a hit can still leave face at
  // -1 when the sphere holds the frame's first vertex.
  const bool hit = sphereAgainstObject(*slot, integerArgument(frame), engine->composeTransform(), centre,
                                       static_cast<float>(radius), face);
  commandLayer3D.lastHitFace = face;
  // Hits are drawn with line width 5, misses with width 1.
  if (debugDrawing())
    drawDebugSphere(centre, static_cast<float>(radius), hit ? hitColour : missColour, hit ? 5.0f : 1.0f);
  return hit;
}

bool boxCollision3D(double slotNumber, double frame, double x, double y, double z, double width, double height,
                    double depth) {
  commandLayer3D.lastHitFace = -1;
  Dodureda3D* engine = engine3D();
  const ObjectSlot* slot = objectSlot(slotNumber);
  if (!engine || !slot) return false;
  const Vector3 centre = vector3(x, y, z);
  // The sizes are full extents along the world axes, so a width of 4 gives the half-axis (2, 0,
  // 0).
  const Vector3 halfAxes[3] = {vector3(width / 2, 0, 0), vector3(0, height / 2, 0), vector3(0, 0, depth / 2)};
  int32_t face = -1;
  const bool hit = boxAgainstObject(*slot, integerArgument(frame), engine->composeTransform(), centre, halfAxes, face);
  commandLayer3D.lastHitFace = face;
  if (debugDrawing())
    drawDebugBox(centre, halfAxes[0], halfAxes[1], halfAxes[2], hit ? hitColour : missColour, hit ? 5.0f : 1.0f);
  return hit;
}

// This query has no slot and leaves the last hit face untouched; the box itself is placed by the
// current transform.
bool sphereBoxCollision3D(double x, double y, double z, double radius, double width, double height, double depth) {
  Dodureda3D* engine = engine3D();
  if (!engine) return false;
  return sphereAgainstBox(engine->composeTransform(), vector3(x, y, z), static_cast<float>(radius),
                          vector3(width / 2, height / 2, depth / 2));
}

double rayCollision3D(double slotNumber, double frame, double startX, double startY, double startZ,
                      double directionX, double directionY, double directionZ) {
  commandLayer3D.lastHitFace = -1;
  Dodureda3D* engine = engine3D();
  const ObjectSlot* slot = objectSlot(slotNumber);
  if (!engine || !slot) return 0;
  const Vector3 start = vector3(startX, startY, startZ);
  Vector3 direction = vector3(directionX, directionY, directionZ);
  int32_t face = -1;
  // The direction need not be unit length; the result is a signed world distance, negative when
  // the only crossing kept lies behind the start.
  const float distance =
      rayAgainstObject(*slot, integerArgument(frame), engine->composeTransform(), start, direction, face);
  commandLayer3D.lastHitFace = face;
  if (debugDrawing()) {
    const float squared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    // A near-zero direction is left unscaled, so its line ends almost at the start.
    if (squared > 1e-7f) {
      const float scale = 1 / std::sqrt(squared);
      direction = {direction.x * scale, direction.y * scale, direction.z * scale};
    }
    const float length = distance != 0 ? distance : rayMissLength;
    const Vector3 end = {start.x + direction.x * length, start.y + direction.y * length,
                         start.z + direction.z * length};
    drawDebugLine(start, end, hitColour, distance != 0 ? 5.0f : 1.0f);
  }
  return distance;
}

}  // namespace vxl
