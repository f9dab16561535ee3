// model_viewer: a textured torus loaded from a .ddd file turns in fog over
// the scene's axes, lit by a lamp above it (shown as a debug point) and
// casting a stencil shadow on the floor; its triangle count is shown and
// printed. Escape ends it.

#include <cstdio>

#include <vxl/core.h>
#include <vxl/gfx2d.h>
#include <vxl/gfx3d.h>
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
    vxl::setFog(-1, 0, 0, 0);
    vxl::switchTo2D();
    vxl::printText(vxl::TextValue("torus.ddd: ") + static_cast<int32_t>(triangles) + " triangles", 8, 8);
    vxl::presentFrame();
  }
}

const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, run, functions};
