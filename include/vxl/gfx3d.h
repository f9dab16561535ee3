#pragma once
// 3D commands: 3D mode and the camera, the per-object transform stack,
// culling, fog, mesh textures, lights and the effect light (per-pixel light,
// cel shading, stencil shadows), debug shapes, shaders for 3D scenes,
// objects in numbered slots (loaded from .ddd files or built vertex by
// vertex), and projection between world and screen.
//
// Coordinates are OpenGL's: right-handed, the default camera at the origin
// looking along -Z with +Y up. Angles are in degrees. Object slots are
// numbered 0 to 4,095; other numbers do nothing (queries give 0, false or
// -1). Colours are packed red | green << 8 | blue << 16.

#include <cstdint>

#include <vxl/text_value.h>
#include <vxl/value_array.h>

namespace vxl {

// ---- 3D mode and camera ----

// Clears the depth buffer and sets a perspective projection of the given
// vertical field of view over the current viewport; a field of view of 0 or
// less gives an orthographic projection 100 x near x tan(|fov| / 2) high.
// Resets the camera, the transform stack, culling, lights and textures.
void enter3DMode(double nearDistance, double farDistance, double fieldOfView);
// Back to the 2D projection of the current viewport.
void switchTo2D();
// The up direction of the next camera command (default 0, 1, 0).
void setCameraUp(double x, double y, double z);
// Looks from the eye at the target; resets the transform stack.
void setCamera(double eyeX, double eyeY, double eyeZ, double targetX, double targetY, double targetZ);
void clearDepth();

// ---- Transform stack ----
//
// The transform of the next objects drawn: each vertex is scaled, then
// turned by the rotations in the order given, then moved, then multiplied by
// the matrices given, then placed by the levels pushed before. Movement and
// scaling start the level afresh (dropping its rotations and matrices).

void move3D(double x, double y, double z);
void scale3D(double x, double y, double z);
void rotate3D(double angle, double axisX, double axisY, double axisZ);
// 16 numbers, column by column (OpenGL's order); another size ends the
// program with runtime error 9.
void multiplyMatrix3D(NumberArray& matrix);
// Up to 16 levels; pushes beyond them are ignored.
void pushTransform();
// At the first level the transform returns to the identity.
void popTransform();

// ---- Scene state ----

// 0: no culling; 1: counter-clockwise faces are the front, back faces
// culled; -1: clockwise faces are the front.
void setCulling(double mode);
// Colour -1 switches fog off. Mode 0: linear from start to end (both 0: the
// near and far distances of 3D mode); otherwise exponential with the
// density `start`.
void setFog(double colour, double mode, double start, double end);
// Mip-mapped sprite textures for the next texture selections (set back to 0
// every frame).
void setMipmapFlag(double flag);
// Sprites textures for the meshes drawn next; negative = none.
void selectMeshTextures(double sprite1, double sprite2);
void setTextureOffset(double u, double v);
void setSphereMapping(double flag);
// Arrows of 20 units along X (red), Y (green) and Z (blue) from the point.
void drawAxes(double x, double y, double z);
// A sprite standing at the point facing the camera.
void drawBillboardSprite(double sprite, double x, double y, double z, double scale);
// Text at the point with the current font (see printText3D).
void drawText3D(const TextValue& text, double x, double y, double z, double size);

// Screen position (pixels from the top left) and depth (0 near to 1 far)
// of a point; false, with the outputs untouched, when it cannot be
// projected.
bool worldToScreen(double x, double y, double z, double& screenX, double& screenY, double& depth);
// The point at a screen position and depth; false, outputs untouched, when
// there is none.
bool screenToWorld(double screenX, double screenY, double depth, double& x, double& y, double& z);

// ---- Lights and effects ----

// OpenGL light `number` modulo 8 of the colour: cut-off 0 turns it off; with
// position and direction all 0 it shines from the viewer; cut-off 180 makes
// it a directional light shining along the direction; above 90 a point light
// at the position; otherwise a spot light of that cut-off angle along the
// direction. Negative numbers set the effect light at the position (enabled
// while the cut-off is not 0): -1 per-pixel light through a normal map on
// the second texture, -2 cel shading with black outlines (with culling on),
// -3 stencil shadows: the objects drawn next only mark their shadows, which
// darken the screen when the pass ends. In debug builds a light shows a
// marker at its position (and a spot light its direction).
void setLight(double number, double colour, double x, double y, double z, double directionX, double directionY,
              double directionZ, double cutOff);
// A directional light from the camera's eye towards its target.
void setCameraLight(double number, double colour);
// The shade levels of cel shading, numbers 0 to 1 from dark to bright
// across the lit side; an empty array gives one full level.
void setCelShadeTable(NumberArray& levels);

// ---- Debug drawing ----

// A line of `width` pixels (1 to 512) and a round point of `size` pixels.
void drawDebugLine3D(double x1, double y1, double z1, double x2, double y2, double z2, double width, double colour);
void drawDebugPoint3D(double x, double y, double z, double size, double colour);

// ---- Shaders ----
//
// The shader commands for 3D scenes: as those of shaders.h, with compiler
// messages and unknown names reported only in debug builds. While a program
// is in use, selecting mesh textures sets its integer uniforms "TextureID1"
// to 0 and "TextureID2" to 1.
bool loadShader3D(double index, const TextValue& vertexFile, const TextValue& fragmentFile);
void selectShader3D(double index);
void setShaderUniform3D(const TextValue& name, double value);

// ---- Objects ----

// Loads a .ddd mesh, a "DDDA" text mesh or a ";DDW" scene list into a slot.
// On failure error code 3 is set and the slot stays empty.
bool loadObject(const TextValue& file, double slot);
// Writes the slot's first mesh as a .ddd file ("mem://" names write
// nothing).
bool saveObject(const TextValue& file, double slot);
// The lowest slot not in use, -1 when none.
double firstFreeObject();
// Triangles of frame 0 over the slot's meshes.
double countTriangles(double slot);
// Draws a frame of the object with the current transform and textures.
// False when nothing was drawn (an empty slot, or outside the view).
bool drawObject(double slot, double frame);
// Draws between two frames. With `animate` non-zero, `blend` (its fraction
// when outside 0..1) is the position from frame1 to frame2, passing the
// frames in between; otherwise frame1 and frame2 are mixed by `blend`.
bool drawObjectAnimated(double slot, double frame1, double frame2, double blend, double animate);

// Building an object from strips of vertices.
void beginObject(double slot);
void addObjectVertex(double x, double y, double z, double u, double v, double colour);
void newObjectStrip();
void endObject();
// Normals made when an object is ended: 0 none, 1 per face, 2 smoothed
// over vertices in the same place (the default). Taken modulo 3.
void setAutoNormalMode(double mode);

// The triangle `face` of a frame (faces numbered over all meshes of the
// slot) into a 3 x 9 array: per corner x, y, z, u, v, colour, normal x, y, z.
void readFace(double slot, double frame, double face, NumberArray& corners);
// ---- Collision ----
//
// Queries against the triangles of one frame of an object placed by the
// current transform (scaled objects are hit where they are drawn). Each
// records the face it hit (see lastHitFace). While the program runs in
// debug mode the query is drawn: green for a miss, red and wide for a hit.

// Whether the sphere touches the object. A sphere holding the frame's first
// vertex hits without a face.
bool sphereCollision3D(double slot, double frame, double radius, double x, double y, double z);
// Whether the box of the given sizes, centred on the point along the world
// axes, touches the object.
bool boxCollision3D(double slot, double frame, double x, double y, double z, double width, double height,
                    double depth);
// Whether the sphere touches a box of the given sizes centred on the current
// transform's origin, along its axes.
bool sphereBoxCollision3D(double x, double y, double z, double radius, double width, double height, double depth);
// The distance along the (normalised) direction to the nearest face in
// front of the start; when none is in front, the negative distance to the
// nearest behind; 0 when the line meets no face.
double rayCollision3D(double slot, double frame, double startX, double startY, double startZ, double directionX,
                      double directionY, double directionZ);
// The face the last collision query hit: 3 x its triangle number within its
// own mesh, -1 when nothing (or no face) was hit.
double lastHitFace();

}  // namespace vxl
