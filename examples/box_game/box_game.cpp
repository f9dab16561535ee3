// box_game: move a green box with the arrow keys to catch the red one.
// Every catch scores a point; the best score is kept in box_game.ini in the
// program's folder. Escape ends the game.

#include <vxl/core.h>
#include <vxl/files.h>
#include <vxl/gfx2d.h>
#include <vxl/input.h>
#include <vxl/program.h>
#include <vxl/values.h>

namespace {

// Window size, box side, and the pixels the box moves per frame while an arrow key is held.
constexpr double kWidth = 400, kHeight = 300, kBox = 20, kSpeed = 4;

void settings(vxl::ProjectSettings& s) {
  s.windowWidth = static_cast<int32_t>(kWidth);
  s.windowHeight = static_cast<int32_t>(kHeight);
  s.frameRate = 60;
  s.title = "box_game";
}

double clamp(double v, double low, double high) { return v < low ? low : v > high ? high : v; }

[[noreturn]] void run() {
  vxl::openIniFile("box_game.ini");
  double best = vxl::textToNumber(vxl::getIniValue("score", "best"));
  double x = kWidth / 2, y = kHeight / 2, score = 0;
  // The target starts 40 pixels down, below the score text, and randomRange is given the room left
  // after the box side and that margin.
  double targetX = vxl::randomRange(kWidth - kBox), targetY = 40 + vxl::randomRange(kHeight - kBox - 40);
  for (;;) {
    // Opposite arrow keys cancel, because the step is kSpeed times right minus left. The y range
    // starts at 30, which keeps the player's box out of the score band.
    x = clamp(x + kSpeed * (vxl::keyState(vxl::keyRight) - vxl::keyState(vxl::keyLeft)), 0, kWidth - kBox);
    y = clamp(y + kSpeed * (vxl::keyState(vxl::keyDown) - vxl::keyState(vxl::keyUp)), 30, kHeight - kBox);
    if (vxl::boxCollision(x, y, kBox, kBox, targetX, targetY, kBox, kBox)) {
      score += 1;
      targetX = vxl::randomRange(kWidth - kBox);
      targetY = 40 + vxl::randomRange(kHeight - kBox - 40);
      // The INI value is written only when the record is beaten, not on every catch.
      if (score > best) {
        best = score;
        vxl::putIniValue("score", "best", vxl::integerText(static_cast<int32_t>(best)));
      }
    }
    vxl::drawRectangle(targetX, targetY, kBox, kBox, vxl::rgb(255, 0, 0));
    vxl::drawRectangle(x, y, kBox, kBox, vxl::rgb(0, 255, 0));
    vxl::printText(vxl::TextValue("score ") + static_cast<int32_t>(score) + "  best " + static_cast<int32_t>(best), 8, 8);
    vxl::presentFrame();
  }
}

// An empty table that holds just the null entry lookupUserFunction stops at.
const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, run, functions};
