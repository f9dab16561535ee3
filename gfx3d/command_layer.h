#pragma once
// What the 3D commands share: the engine they act on, the state the command
// layer keeps beside it, and the steps present-frame takes.

#include <cstdint>

namespace vxl {

class Dodureda3D;
struct ObjectSlot;

struct CommandLayerState {
  int32_t sprite1 = -1;  // textures selected for meshes
  int32_t sprite2 = -1;
  bool mipmap = false;
  int32_t cullingMode = 0;  // as last set by the culling command
  int32_t lastHitFace = -1;
  int32_t buildingSlot = -1;  // the object under construction, -1 none
};

extern CommandLayerState commandLayer3D;

// The engine, or null before start-up and after shutdown.
Dodureda3D* engine3D();
// The engine while the GL context lives, after the 2D commands' GL state
// has been synchronised; null otherwise (nothing to draw on).
Dodureda3D* drawingEngine3D();
// The slot of a number given by the program, null outside the table.
ObjectSlot* objectSlot(double slot);

// Binds the selected mesh textures again.
void rebindMeshTextures();
// While a shader program is in use: its samplers "TextureID1" and
// "TextureID2" read texture units 0 and 1.
void setMeshTextureUniforms();

// Present-frame: a pending shadow pass ends, and the mip-map flag returns
// to 0.
void endShadowPass3D();
void resetMeshMipmapFlag();

}  // namespace vxl
