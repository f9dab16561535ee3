// path_walls: draw walls with the left mouse button, wipe them with the
// right one, and watch the path from the green start to the red goal find
// its way round them. S puts the start under the mouse, G the goal; Escape
// ends the program.

#include <cmath>
#include <cstdlib>

#include <vxl/core.h>
#include <vxl/gfx2d.h>
#include <vxl/input.h>
#include <vxl/pathfind.h>
#include <vxl/program.h>
#include <vxl/values.h>

namespace {

constexpr int32_t kColumns = 40, kRows = 28, kCell = 16, kTop = 32;
constexpr double kWall = 0, kFloor = 1;
constexpr double kBlack = 0x000000, kFloorColour = 0x302020, kWallColour = 0xB0B0B0, kPathColour = 0x00D8FF,
                 kStartColour = 0x00C000, kGoalColour = 0x0000E0;

void settings(vxl::ProjectSettings& s) {
  s.windowWidth = kColumns * kCell;
  s.windowHeight = kTop + kRows * kCell;
  s.frameRate = 60;
  s.title = "path_walls";
}

struct Cell {
  int32_t x = -1, y = -1;
  bool valid() const { return x >= 0 && x < kColumns && y >= 0 && y < kRows; }
};

Cell cellAt(int32_t mouseX, int32_t mouseY) {
  if (mouseY < kTop) return {};
  return {mouseX / kCell, (mouseY - kTop) / kCell};
}

// A few walls to start from, so that the first path already goes round.
void startingWalls(vxl::NumberArray& grid) {
  for (int32_t y = 0; y < kRows; ++y)
    for (int32_t x = 0; x < kColumns; ++x) grid(x, y) = kFloor;
  for (int32_t y = 3; y < kRows; ++y) grid(13, y) = kWall;
  for (int32_t y = 0; y < kRows - 3; ++y) grid(26, y) = kWall;
  for (int32_t x = 14; x < 23; ++x) grid(x, 9) = kWall;
}

// Every cell on the mouse's way since the last frame, so that a quick
// stroke leaves no gaps.
void paintStroke(vxl::NumberArray& grid, Cell from, Cell to, double value, bool& changed) {
  const int32_t steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
  for (int32_t i = 0; i <= steps; ++i) {
    Cell c = to;
    if (from.valid() && steps > 0) {
      c.x = from.x + static_cast<int32_t>(std::lround(double(to.x - from.x) * i / steps));
      c.y = from.y + static_cast<int32_t>(std::lround(double(to.y - from.y) * i / steps));
    }
    if (c.valid() && grid(c.x, c.y) != value) {
      grid(c.x, c.y) = value;
      changed = true;
    }
  }
}

void drawCell(Cell c, double colour) {
  vxl::drawRectangle(c.x * kCell + 1, kTop + c.y * kCell + 1, kCell - 2, kCell - 2, colour);
}

[[noreturn]] void run() {
  vxl::NumberArray grid;
  vxl::dimension(grid, kColumns, kRows, 0, 0);
  startingWalls(grid);
  vxl::IntArray path;
  Cell start{3, kRows / 2}, goal{kColumns - 4, kRows / 2}, last;
  bool changed = true;
  int32_t cells = 0;
  for (;;) {
    int32_t mouseX, mouseY, left, right;
    vxl::mouseState(mouseX, mouseY, left, right);
    const Cell here = cellAt(mouseX, mouseY);
    if (left || right) {
      paintStroke(grid, last, here, left ? kWall : kFloor, changed);
      last = here;
    } else {
      last = {};
    }
    if (here.valid() && vxl::keyState(31)) {  // S
      changed = changed || here.x != start.x || here.y != start.y;
      start = here;
    }
    if (here.valid() && vxl::keyState(34)) {  // G
      changed = changed || here.x != goal.x || here.y != goal.y;
      goal = here;
    }
    if (changed) {
      cells = vxl::findPath(grid, path, 0.5, start.x, start.y, goal.x, goal.y);
      changed = false;
    }

    vxl::drawRectangle(0, 0, kColumns * kCell, kTop, kBlack);
    for (int32_t y = 0; y < kRows; ++y)
      for (int32_t x = 0; x < kColumns; ++x) drawCell({x, y}, grid(x, y) > 0 ? kFloorColour : kWallColour);
    for (int32_t i = 0; i < cells; ++i) drawCell({path(i, 0), path(i, 1)}, kPathColour);
    drawCell(start, kStartColour);
    drawCell(goal, kGoalColour);
    vxl::printText(cells ? vxl::TextValue("path of ") + cells + " cells" : vxl::TextValue("no way through"), 8, 4);
    vxl::printText("left: wall  right: wipe  S/G: move", 8, 16);
    vxl::presentFrame();
  }
}

const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, run, functions};
