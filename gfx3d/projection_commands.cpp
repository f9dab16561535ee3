// Projection of points between the scene and the screen.

#include <GL/gl.h>

#include <vxl/gfx3d.h>

#include "core/renderer.h"
#include "gfx3d/command_layer.h"
#include "gfx3d/engine.h"

namespace vxl {

namespace {

// The GL viewport, the two matrices and the renderer's screen height, read together for one
// conversion.
struct CurrentProjection {
  GLint viewport[4];
  float projection[16];
  float modelview[16];
  int32_t screenHeight;
};

CurrentProjection readProjection(Dodureda3D& engine) {
  CurrentProjection p;
  glGetIntegerv(GL_VIEWPORT, p.viewport);
  glGetFloatv(GL_PROJECTION_MATRIX, p.projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, p.modelview);
  p.screenHeight = engine.renderer()->screenHeight;
  return p;
}

// The matrices are column-major as GL returns them, so the element at (row, column) is m[row +
// column * 4].
void transform(const float m[16], const double in[4], double out[4]) {
  for (int row = 0; row < 4; ++row)
    out[row] = m[row] * in[0] + m[row + 4] * in[1] + m[row + 8] * in[2] + m[row + 12] * in[3];
}

}  // namespace

bool worldToScreen(double x, double y, double z, double& screenX, double& screenY, double& depth) {
  Dodureda3D* engine = drawingEngine3D();
  if (!engine) return false;
  const CurrentProjection p = readProjection(*engine);
  const double point[4] = {x, y, z, 1};
  double eye[4], clip[4];
  transform(p.modelview, point, eye);
  transform(p.projection, eye, clip);
  // A point with w of zero cannot be divided into device coordinates.
  if (clip[3] == 0) return false;
  const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
  // Device coordinates run from -1 to 1. With a viewport at x 0 and 640 wide, nx 0 gives 320.
  screenX = p.viewport[0] + (nx + 1) * p.viewport[2] / 2;
  // GL counts rows from the bottom of the screen, the commands from the top.
  screenY = p.screenHeight - (p.viewport[1] + p.viewport[3] * (ny + 1) / 2);
  depth = (nz + 1) / 2;
  return true;
}

bool screenToWorld(double screenX, double screenY, double depth, double& x, double& y, double& z) {
  Dodureda3D* engine = drawingEngine3D();
  if (!engine) return false;
  const CurrentProjection p = readProjection(*engine);
  if (p.viewport[2] == 0 || p.viewport[3] == 0) return false;
  // Rows are counted from the bottom and end one short of the height. For example, with a height
  // of 480, screenY 0 becomes row 479.
  const double flippedY = p.screenHeight - 1 - screenY;
  float combined[16], inverse[16];
  multiplyMatrices(p.projection, p.modelview, combined);
  invertMatrix(combined, inverse);  // a singular matrix gives the identity
  // The screen point and the depth (0 to 1) are mapped back into device coordinates from -1 to 1
  // before the inverse matrix is applied.
  const double n[4] = {(screenX - p.viewport[0]) / p.viewport[2] * 2 - 1,
                       (flippedY - p.viewport[1]) / p.viewport[3] * 2 - 1, depth * 2 - 1, 1};
  double world[4];
  transform(inverse, n, world);
  if (world[3] == 0) return false;
  x = world[0] / world[3];
  y = world[1] / world[3];
  z = world[2] / world[3];
  return true;
}

}  // namespace vxl
