// surface_shader: a small scene drawn each frame into an offscreen surface,
// then shown twice: as the texture of a turning quad, and through a
// fragment shader (ripple.frag, carried in the program's pack) that makes it
// ripple. Space saves the window as surface_shader.png beside the program;
// Escape ends.

#include <cmath>

#include <vxl/core.h>
#include <vxl/gfx2d.h>
#include <vxl/input.h>
#include <vxl/program.h>
#include <vxl/shaders.h>

namespace {

constexpr double kWidth = 560, kHeight = 300;
constexpr double kSceneSide = 200;
constexpr int kSurface = 0, kSceneSlot = 1, kRipple = 0;
constexpr int kSpaceKey = 57;

void settings(vxl::ProjectSettings& s) {
  s.windowWidth = static_cast<int32_t>(kWidth);
  s.windowHeight = static_cast<int32_t>(kHeight);
  s.frameRate = 60;
  s.title = "surface_shader";
}

// The scene: a sky, a sun going round and a few bars, in surface pixels.
void drawScene(double t) {
  vxl::drawRectangle(0, 0, kSceneSide, kSceneSide, 0x603010);
  for (int i = 0; i < 8; ++i) {
    const double h = 40 + 30 * std::sin(t * 2 + i);
    vxl::drawRectangle(10 + i * 24, kSceneSide - h, 18, h, 0x20A0F0 + i * 0x000C00);
  }
  const double sx = kSceneSide / 2 + 60 * std::cos(t), sy = 70 + 40 * std::sin(t);
  vxl::drawRectangle(sx - 12, sy - 12, 24, 24, 0x30E0FF);
  vxl::drawLine(0, 0, kSceneSide - 1, kSceneSide - 1, 0xFFFFFF);
  vxl::printText("surface", 8, 8);
}

// The scene's picture on a quad turned by `angle` degrees about its centre.
void drawTurningQuad(double cx, double cy, double angle) {
  const double a = angle * 3.14159265 / 180, r = kSceneSide / 2 * 0.9;
  const double corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};  // counter-clockwise on screen
  vxl::startPolygon(kSceneSlot);
  for (const auto& c : corners) {
    const double x = c[0] * r, y = c[1] * r;
    vxl::polygonVertex(cx + x * std::cos(a) + y * std::sin(a), cy - x * std::sin(a) + y * std::cos(a),
                       (c[0] + 1) / 2 * kSceneSide, (c[1] + 1) / 2 * kSceneSide, 0xFFFFFF);
  }
  vxl::endPolygon();
}

[[noreturn]] void run() {
  vxl::createSurface(kSurface, kSceneSlot, kSceneSide, kSceneSide);
  const bool shaded = vxl::loadShader(kRipple, "", "ripple.frag");
  for (;;) {
    const double t = vxl::sinceStartTimer() / 1000;
    vxl::useSurface(kSurface);
    drawScene(t);
    vxl::useSurface(-1);

    drawTurningQuad(140, 150, t * 30);
    if (shaded) {
      vxl::useShader(kRipple);
      vxl::setShaderUniformInt("picture", 0);
      vxl::setShaderUniform("time", t);
      vxl::setShaderUniform("strength", 0.02);
    }
    vxl::drawSprite(kSceneSlot, 330, 50);
    vxl::useShader(-1);
    vxl::printText(shaded ? "quad       shader" : "quad  (no shader support)", 100, 270);
    if (vxl::keyState(kSpaceKey)) vxl::saveScreen("surface_shader.png");
    vxl::presentFrame();
  }
}

const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, run, functions};
