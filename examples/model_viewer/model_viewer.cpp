// model_viewer: a textured torus loaded from a .ddd file turns in fog over
// the scene's axes, lit by a lamp above it (shown as a debug point) and
// casting a stencil shadow on the floor; its triangle count is shown and
// printed. The mouse picks the torus with a ray from the eye: the face under
// the pointer and its distance are shown, the hit marked. Escape ends it.

#include <cmath>
#include <cstdio>

#include <vxl/core.h>
#include <vxl/gfx2d.h>
#include <vxl/colour.h>
#include <vxl/gfx3d.h>
#include <vxl/input.h>
#include <vxl/program.h>
#include <vxl/values.h>

namespace {

constexpr double kModel = 1, kFloor = 2, kTexture = 1;
constexpr double kLampX = -1.5, kLampY = 4, kLampZ = 1;

// A floor of 8 x 8 units at y = -1.2, split into cells so that the lamp's
// light falls off across it.
void buildFloor() {
  vxl::beginObject(kFloor);
  constexpr int cells = 16;
  for (int row = 0; row < cells; ++row) {
    vxl::newObjectStrip();
    for (int c = 0; c <= cells; ++c) {
      const double x = -4 + 8.0 * c / cells;
      vxl::addObjectVertex(x, -1.2, -4 + 8.0 * row / cells, 0, 0, 0xB0D0B0);
      vxl::addObjectVertex(x, -1.2, -4 + 8.0 * (row + 1) / cells, 0, 0, 0xB0D0B0);
    }
  }
  vxl::endObject();
}

void settings(vxl::ProjectSettings& s) {
  s.windowWidth = 640;
  s.windowHeight = 480;
  s.frameRate = 60;
  s.title = "model_viewer";
}

struct Pick {
  double face = -1, distance = 0;
  double screenX = 0, screenY = 0;  // where the hit is on the screen
};

// A ray from the eye through the pointer against the torus, placed by the
// transform it was drawn with. Until the mouse first moves, the ray goes
// through a point on the torus's front.
Pick pickAtMouse() {
  double mx, my, left, right;
  vxl::mouseState(mx, my, left, right);
  static const double firstX = mx, firstY = my;
  static bool moved = false;
  moved = moved || mx != firstX || my != firstY;
  if (!moved) mx = 250, my = 300;
  double near[3], far[3];
  Pick pick;
  if (!vxl::screenToWorld(mx, my, 0, near[0], near[1], near[2]) ||
      !vxl::screenToWorld(mx, my, 1, far[0], far[1], far[2]))
    return pick;
  const double d[3] = {far[0] - near[0], far[1] - near[1], far[2] - near[2]};
  pick.distance = vxl::rayCollision3D(kModel, 0, near[0], near[1], near[2], d[0], d[1], d[2]);
  if (pick.distance <= 0) return pick;
  pick.face = vxl::lastHitFace();
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double depth;
  vxl::worldToScreen(near[0] + d[0] / length * pick.distance, near[1] + d[1] / length * pick.distance,
                     near[2] + d[2] / length * pick.distance, pick.screenX, pick.screenY, depth);
  return pick;
}

[[noreturn]] void run() {
  if (!vxl::loadObject("torus.ddd", kModel)) std::fprintf(stderr, "model_viewer: torus.ddd did not load\n");
  vxl::loadSprite("checker.bmp", kTexture);
  buildFloor();
  const double triangles = vxl::countTriangles(kModel);
  std::printf("model_viewer: %d triangles\n", static_cast<int>(triangles));
  std::fflush(stdout);
  const double start = vxl::sinceStartTimer();
  for (;;) {
    const double seconds = (vxl::sinceStartTimer() - start) / 1000;
    vxl::enter3DMode(0.5, 40, 60);
    vxl::setCamera(0, 2.5, 5, 0, 0, 0);
    vxl::setCulling(1);
    vxl::setFog(0xC08040, 0, 3.5, 8);  // steel blue, thickening towards the back
    vxl::drawAxes(0, -0.8, 0);
    vxl::setLight(0, 0xFFFFFF, kLampX, kLampY, kLampZ, 0, 0, 0, 120);
    vxl::drawDebugPoint3D(kLampX, kLampY, kLampZ, 12, 0x80C8FF);
    vxl::selectMeshTextures(-1, -1);
    vxl::move3D(0, 0, 0);
    vxl::drawObject(kFloor, 0);
    vxl::selectMeshTextures(kTexture, -1);
    for (int pass = 0; pass < 2; ++pass) {
      // Drawn lit, then again as the shadow volume the lamp casts.
      if (pass == 1) vxl::setLight(-3, 0, kLampX, kLampY, kLampZ, 0, 0, 0, 1);
      vxl::move3D(0, 0, 0);
      vxl::rotate3D(seconds * 40, 0, 1, 0);
      vxl::rotate3D(25, 1, 0, 0);
      vxl::drawObject(kModel, 0);
    }
    vxl::setLight(-3, 0, 0, 0, 0, 0, 0, 0, 0);  // the shadow darkens the floor
    const Pick pick = pickAtMouse();
    vxl::setFog(-1, 0, 0, 0);
    vxl::switchTo2D();
    vxl::printText(vxl::TextValue("torus.ddd: ") + static_cast<int32_t>(triangles) + " triangles", 8, 8);
    if (pick.face >= 0) {
      const double white = vxl::rgb(255, 255, 255);
      vxl::drawLine(pick.screenX - 6, pick.screenY, pick.screenX + 6, pick.screenY, white);
      vxl::drawLine(pick.screenX, pick.screenY - 6, pick.screenX, pick.screenY + 6, white);
      char line[64];
      std::snprintf(line, sizeof line, "pick: face %d at %.2f units", static_cast<int>(pick.face), pick.distance);
      vxl::printText(vxl::TextValue(line), 8, 24);
    } else {
      vxl::printText(vxl::TextValue("pick: nothing under the mouse"), 8, 24);
    }
    vxl::presentFrame();
  }
}

const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, run, functions};
