#pragma once
// The 3D engine: the object table, the camera and its view frustum, the
// per-object transform stack and the scene state that fixed-function OpenGL
// draws with. One object lives from start-up to shutdown
// (runtime.engine3D); the 3D commands reach it through that pointer.

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx3d/growable_list.h"
#include "gfx3d/mesh.h"

namespace vxl {

class OpenGLDodureda;

constexpr int32_t objectSlotCount = 4096;
constexpr int32_t transformLevelCount = 16;
constexpr int32_t pendingLimit = 16;  // rotations, and matrices, per level

struct ObjectSlot {
  uint8_t inUse = 0;
  uint8_t multiMesh = 0;  // loaded from a scene list
  GrowableList<std::unique_ptr<MeshObjectX>> meshes;
  std::vector<uint32_t> textures;  // GL names; multi-mesh objects only
};

struct TransformLevel {
  int32_t matrixCount = 0;
  int32_t rotationCount = 0;
  float rotations[pendingLimit][4];  // angle in degrees, axis x, y, z
  float scale[3] = {1, 1, 1};
  float translation[3] = {0, 0, 0};
  float matrices[pendingLimit][16];  // column-major
  float matrix[16];                  // column-major; up to date while composed
  int32_t composed = 1;
  // The matrix the pending operations are multiplied onto: the parent's
  // matrix, or the level's matrix at a push. Composing always starts from
  // it, so that an operation added after a compose is applied once.
  float base[16];
};

// Planes (a, b, c, d) with (a, b, c) of unit length.
enum FrustumPlane { rightPlane, leftPlane, bottomPlane, topPlane, farPlane, nearPlane };

class Dodureda3D {
 public:
  explicit Dodureda3D(OpenGLDodureda* renderer);
  virtual ~Dodureda3D();
  Dodureda3D(const Dodureda3D&) = delete;
  Dodureda3D& operator=(const Dodureda3D&) = delete;

  // The slot for a number, null outside 0..4095.
  ObjectSlot* slot(int32_t n);
  // Frees the slot's meshes and its texture table.
  void clearSlot(ObjectSlot& slot);

  // Projection, viewport and fixed-function state for 3D drawing.
  void enter3DMode(float nearDistance, float farDistance, float fieldOfView);
  void setCulling(int32_t mode);

  // Stores eye and target and sets the view from them and the up vector;
  // resets the transform stack and extracts the frustum.
  void setCamera(const float eye[3], const float target[3]);
  void extractFrustum();

  // Transform stack (the current level only).
  void move(float x, float y, float z);
  void scaleBy(float x, float y, float z);
  void rotate(float angle, float x, float y, float z);
  void multiplyMatrix(const float columnMajor[16]);
  void push();
  void pop();
  void resetTransforms();  // level 0 with identity
  // Brings the current level's matrix up to date and returns it.
  const float* composeTransform();
  TransformLevel& currentLevel() { return levels[level]; }

  // The stencil-shadow pass: turning it off darkens where the stencil is
  // not 0 (only when it was on).
  void setShadowPass(bool on);

  OpenGLDodureda* renderer() const { return renderer_; }
  bool contextAlive() const;

  GrowableList<ObjectSlot> objects;
  float frustum[6][4] = {};
  int32_t activeShader = -1;
  uint8_t shadowPass = 0;
  int8_t cullingMode = 0;
  TransformLevel levels[transformLevelCount];
  int32_t level = 0;
  float cameraView[16];
  float textureOffset[2] = {0, 0};
  uint8_t lightMask = 0;
  uint8_t sphereMapping = 0;
  uint8_t effectEnabled = 0;
  uint8_t effectMode = 1;
  float effectPosition[3] = {0, 0, 0};
  float effectColour[3] = {1, 1, 1};
  float cameraUp[3] = {0, 1, 0};
  float cameraEye[3] = {0, 0, 0};
  float cameraTarget[3] = {0, 0, -1};
  float coneTangent = 0;
  float nearDistance = 1;
  float farDistance = 1000;
  int32_t autoNormalMode = 2;

 private:
  void resetLevel(TransformLevel& level, const float* parent);
  OpenGLDodureda* renderer_;
};

// Column-major 4 x 4 helpers.
void identityMatrix(float m[16]);
// out = a x b (out may alias neither).
void multiplyMatrices(const float a[16], const float b[16], float out[16]);
// The rotation of `angle` degrees about an axis: an axis along a single
// coordinate rotates exactly about it (its sign gives the direction); other
// axes are normalised; an axis shorter than 0.0001 gives false.
bool rotationMatrix(float angle, float x, float y, float z, float out[16]);
// false (and the identity) for a singular matrix.
bool invertMatrix(const float m[16], float out[16]);

}  // namespace vxl
