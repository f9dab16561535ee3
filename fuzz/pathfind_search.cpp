// Searches small grids made from the input with the runtime's planner and
// with the reference search, and stops on any difference in the result, the
// path or the number of expansions. Cells include walls of 0, negative
// values, NaN, infinity and values beyond the float range.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include <vxl/pathfind.h>

#include "pathfind/planner.h"
#include "tests/pathfind/reference_astar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxl;
  if (size < 8) return 0;
  const int32_t width = 1 + data[0] % 24, height = 1 + data[1] % 24;
  const float weights[] = {0, 0.5f, 1, std::numeric_limits<float>::quiet_NaN(), -1, 2, data[2] / 255.0f};
  const float weight = weights[data[2] % 7];
  auto coordinate = [](uint8_t b, int32_t extent) { return int32_t(b % (extent + 2)) - 1; };
  const int32_t sx = coordinate(data[3], width), sy = coordinate(data[4], height);
  const int32_t gx = coordinate(data[5], width), gy = coordinate(data[6], height);
  const bool diagonalMoves = data[7] & 1, diagonalCost = data[7] & 2;

  std::vector<double> cells(size_t(width) * height, 1.0);
  for (size_t i = 0; i < cells.size() && 8 + i < size; ++i) {
    const uint8_t b = data[8 + i];
    cells[i] = b == 0 ? 0.0
               : b == 1 ? -1.0
               : b == 2 ? std::numeric_limits<double>::quiet_NaN()
               : b == 3 ? std::numeric_limits<double>::infinity()
               : b == 4 ? 1e300
                        : b / 16.0;
  }

  PlannerParams params;
  params.startX = sx, params.startY = sy, params.goalX = gx, params.goalY = gy;
  params.diagonalMoves = diagonalMoves, params.diagonalCost = diagonalCost;
  params.weight = weight, params.width = width, params.height = height, params.cells = cells.data();
  AStarPlanner planner;
  reference::AStar oracle;
  const bool started = planner.initialise(params);
  if (started != oracle.initialise({sx, sy, gx, gy, diagonalCost, diagonalMoves,
                                     std::isnan(weight) ? 0.0f : weight, width, height, cells.data()}))
    __builtin_trap();
  if (!started) return 0;
  planner.reset();
  oracle.start();
  const bool found = planner.search();
  if (found != oracle.search()) __builtin_trap();
  const auto expected = oracle.path();
  if (planner.pathLength() != int32_t(expected.size())) __builtin_trap();
  std::vector<int32_t> xs(expected.size()), ys(expected.size());
  planner.pathCells(xs.data(), ys.data());
  for (size_t i = 0; i < expected.size(); ++i)
    if (xs[i] != expected[i].first || ys[i] != expected[i].second) __builtin_trap();
  const size_t goal = size_t(gy) * width + gx;
  if (cells[goal] > 0 && planner.expansions() != oracle.expansions) __builtin_trap();

  // The command on the same grid, when it applies, agrees with the planner.
  if (!diagonalMoves) {
    NumberArray grid;
    dimension(grid, width, height, 0, 0);
    std::copy(cells.begin(), cells.end(), grid.data);
    IntArray path;
    if (findPath(grid, path, weight, sx, sy, gx, gy) != int32_t(expected.size())) __builtin_trap();
  }
  return 0;
}
