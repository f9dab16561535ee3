#pragma once
// Path finding on grids of cell costs.
//
// The grid is a two-dimensional array of width (first dimension) x height
// (second dimension) cells; a cell whose value is 0 or less (or NaN) is a
// wall. Entering a passable cell costs value / M + 1, M the largest value
// of the grid, so every step costs between 1 and 2. Moves are horizontal and
// vertical only.
//
// The weight (clamped to 0..1, NaN reads as 0) chooses what leads the
// search: 0 the cost from the start alone (the cheapest path), 1 the
// distance to the goal alone (fastest, not always the cheapest), 0.5 both
// equally (classic A*). Integer parameters arrive as doubles and are
// truncated toward zero.
//
// The result is the number of cells of the path, start and goal included.
// The path array then holds it as n x 2 elements: (i, 0) the x and (i, 1)
// the y of cell i, from the start (row 0) to the goal (row n - 1).
// - An unreachable goal (also one on a wall) gives 0 and a 0 x 0 path array.
// - A start or goal outside the grid, a start equal to the goal, a grid
//   without any passable cell (a one-dimensional or empty array among them)
//   give 0 and leave the path array as it was.
// A start on a wall still starts.

#include <cstdint>

#include <vxl/value_array.h>

namespace vxl {

int32_t findPath(const NumberArray& grid, IntArray& path, double weight, double startX, double startY,
                 double goalX, double goalY);
int32_t findPath(const NumberArray& grid, NumberArray& path, double weight, double startX, double startY,
                 double goalX, double goalY);
int32_t findPath(const IntArray& grid, IntArray& path, double weight, double startX, double startY,
                 double goalX, double goalY);

}  // namespace vxl
