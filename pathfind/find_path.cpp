// The path command in its three array forms, over one planner per call.

#include <algorithm>

#include <vxl/pathfind.h>

#include "core/errors.h"
#include "pathfind/planner.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

// The error code set when the planner cannot allocate its search state.
constexpr double errorOutOfMemory = 7;

struct PathRequest {
  double weight, startX, startY, goalX, goalY;
};

// Searches a number grid and writes the path; false when the search could
// not start, leaving the path array untouched.
bool planPath(const NumberArray& grid, IntArray& path, const PathRequest& request, int32_t& cells) {
  PlannerParams params;
  params.startX = integerArgument(request.startX);
  params.startY = integerArgument(request.startY);
  params.goalX = integerArgument(request.goalX);
  params.goalY = integerArgument(request.goalY);
  // Weights outside 0..1 are clamped, so 1.5 becomes 1. A NaN passes std::clamp unchanged, and the
  // planner reads it as 0.
  params.weight = static_cast<float>(std::clamp(request.weight, 0.0, 1.0));
  // dims[0] is taken as the width in x and dims[1] as the height in y.
  params.width = grid.dims[0];
  params.height = grid.dims[1];
  params.cells = grid.data;

  AStarPlanner planner;
  if (!planner.initialise(params)) {
    // Only an allocation failure sets an error. A start or goal off the grid, equal start and
    // goal, or a grid with no passable cell returns false silently.
    if (planner.outOfMemory()) setErrorCode(errorOutOfMemory);
    return false;
  }
  planner.reset();
  // A search that finds no path still resizes the output, to an empty array.
  cells = planner.search() ? planner.pathLength() : 0;
  if (cells == 0) {
    redimension(path, 0, 0, 0, 0);
    return true;
  }
  redimension(path, cells, 2, 0, 0);
  // x values are written from path.data and y values from path.data + stride1.
  planner.pathCells(path.data, path.data + path.stride1);
  return true;
}

}  // namespace

int32_t findPath(const NumberArray& grid, IntArray& path, double weight, double startX, double startY,
                 double goalX, double goalY) {
  int32_t cells = 0;
  // The success flag is ignored: when the search cannot start, 0 is returned and path keeps its
  // old contents.
  planPath(grid, path, {weight, startX, startY, goalX, goalY}, cells);
  return cells;
}

int32_t findPath(const NumberArray& grid, NumberArray& path, double weight, double startX, double startY,
                 double goalX, double goalY) {
  IntArray found;
  int32_t cells = 0;
  // When the search cannot start, the number array is left as it was.
  if (!planPath(grid, found, {weight, startX, startY, goalX, goalY}, cells)) return 0;
  redimension(path, found.dims[0], found.dims[1], 0, 0);
  // 2 * cells values are copied and converted from int to double; a 5-cell path copies 10.
  std::copy(found.data, found.data + 2 * cells, path.data);
  return cells;
}

int32_t findPath(const IntArray& grid, IntArray& path, double weight, double startX, double startY,
                 double goalX, double goalY) {
  NumberArray numbers;
  dimension(numbers, grid.dims[0], grid.dims[1], 0, 0);
  // Negative dimensions count as 0, so nothing is copied, and the product is taken in 64 bits.
  const int64_t count = int64_t{std::max(grid.dims[0], 0)} * std::max(grid.dims[1], 0);
  std::copy(grid.data, grid.data + count, numbers.data);
  return findPath(numbers, path, weight, startX, startY, goalX, goalY);
}

}  // namespace vxl
