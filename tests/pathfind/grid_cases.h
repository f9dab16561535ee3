/*
 * Turns text rows or a seeded random draw into a GridCase, a row-major grid of doubles with a
 * weight and two end points, and converts it for its consumers: the runtime's array types, the
 * reference search and the planner's parameters. A test draws or builds one case and hands that
 * same case to referencePath and to plannerParams, so both searches see identical cells, weight
 * clamping and end points. The planner parameters point into the case's values, so the case must
 * outlive any search that uses them.
 */
#pragma once
// Grids for the path tests: built from rows of text, or drawn at random with
// the mixes of costs, walls, weights and end points the planner must handle.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <vxl/pathfind.h>

#include "pathfind/planner.h"
#include "reference_astar.h"

namespace vxl::testing {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

struct GridCase {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<double> values;  // x fastest
  double weight = 0;
  int32_t startX = 0, startY = 0, goalX = 0, goalY = 0;
  bool integral = false;  // every value is a whole number

  std::string describe() const {
    std::ostringstream out;
    out << width << "x" << height << " weight " << weight << " from (" << startX << "," << startY << ") to ("
        << goalX << "," << goalY << ")";
    return out.str();
  }
  bool inside(int32_t x, int32_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  // Indexes y * width + x with no bounds check, so callers test inside first.
  double at(int32_t x, int32_t y) const { return values[size_t(y) * width + x]; }
};

inline NumberArray numberGrid(const GridCase& c) {
  NumberArray grid;
  dimension(grid, c.width, c.height, 0, 0);
  for (size_t i = 0; i < c.values.size(); ++i) grid.data[i] = c.values[i];
  return grid;
}

inline IntArray intGrid(const GridCase& c) {
  IntArray grid;
  dimension(grid, c.width, c.height, 0, 0);
  for (size_t i = 0; i < c.values.size(); ++i) grid.data[i] = static_cast<int32_t>(c.values[i]);
  return grid;
}

// '#' is a wall (0), '.' costs 1, a digit its value.
inline GridCase gridFromRows(std::initializer_list<const char*> rows) {
  GridCase c;
  c.height = static_cast<int32_t>(rows.size());
  for (const char* row : rows) {
    c.width = static_cast<int32_t>(std::string(row).size());
    // Each row sets width again, so the last row's length wins and all rows are expected to be
    // that long; '3' becomes 3.
    for (const char* p = row; *p; ++p) c.values.push_back(*p == '#' ? 0 : *p == '.' ? 1 : *p - '0');
  }
  c.integral = true;
  return c;
}

template <typename A>
Cells pathOf(A& path) {
  Cells cells;
  for (int32_t i = 0; i < path.dims[0]; ++i)
    cells.emplace_back(static_cast<int32_t>(elementAt(path, i, 0, 0, 0)),
                       static_cast<int32_t>(elementAt(path, i, 1, 0, 0)));
  return cells;
}

inline GridCase randomGridCase(std::mt19937& rng) {
  auto below = [&](int32_t n) { return static_cast<int32_t>(rng() % uint32_t(n)); };
  auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng); };
  GridCase c;
  // One case in four is at most 4 by 4, which reaches tiny and one-cell grids; the rest reach 64
  // by 64.
  const int32_t largest = below(4) == 0 ? 4 : 64;
  c.width = 1 + below(largest);
  c.height = 1 + below(largest);
  const int32_t costKind = below(4);  // one value, any number, few whole numbers, many whole numbers
  const double oneValue = 1 + below(9);
  // One case in forty has a share of 1, and since uniform(0, 1) stays below 1, every cell becomes
  // a wall.
  const double wallShare = below(40) == 0 ? 1.0 : std::vector<double>{0, 0.1, 0.3, 0.5}[below(4)];
  c.integral = costKind != 1;
  for (int32_t i = 0; i < c.width * c.height; ++i) {
    double v = costKind == 0 ? oneValue
               : costKind == 1 ? uniform(0.01, 10)
               : costKind == 2 ? 1 + below(3)
                               : 1 + below(100);
    // Walls are written as 0 or as -1 to -5, so both zero and negative values are exercised.
    if (uniform(0, 1) < wallShare) v = below(2) ? 0 : -1 - below(5);
    c.values.push_back(v);
  }
  // -0.5 and 1.5 lie outside [0, 1] and exercise the clamping in referencePath and plannerParams.
  const double weights[] = {0, 0.5, 1, -0.5, 1.5, uniform(0, 1)};
  c.weight = weights[below(6)];
  c.startX = below(c.width), c.startY = below(c.height);
  c.goalX = below(c.width), c.goalY = below(c.height);
  // One case in twenty each: start equal to goal, start x just off the grid, goal y just off the
  // grid, all of which the reference refuses in initialise.
  switch (below(20)) {
    case 0: c.goalX = c.startX, c.goalY = c.startY; break;
    case 1: c.startX = below(2) ? -1 : c.width; break;
    case 2: c.goalY = below(2) ? -1 : c.height; break;
    default: break;
  }
  return c;
}

// The oracle's path, or nullopt-like started = false when it cannot start.
struct ReferenceResult {
  bool started = false;
  bool found = false;
  Cells path;
  int64_t expansions = 0;
};

inline ReferenceResult referencePath(const GridCase& c, bool diagonalMoves = false, bool diagonalCost = true) {
  reference::AStar oracle;
  // The field order follows reference::Params, with diagonalCost before diagonalMoves; the weight
  // is clamped in double before narrowing to float.
  reference::Params p{c.startX, c.startY, c.goalX, c.goalY, diagonalCost, diagonalMoves,
                      static_cast<float>(std::clamp(c.weight, 0.0, 1.0)), c.width, c.height, c.values.data()};
  ReferenceResult result;
  result.started = oracle.initialise(p);
  // Without a start the result stays unfound, with an empty path and no expansions.
  if (!result.started) return result;
  oracle.start();
  result.found = oracle.search();
  result.path = oracle.path();
  result.expansions = oracle.expansions;
  return result;
}

inline PlannerParams plannerParams(const GridCase& c) {
  PlannerParams p;
  p.startX = c.startX, p.startY = c.startY, p.goalX = c.goalX, p.goalY = c.goalY;
  p.weight = static_cast<float>(std::clamp(c.weight, 0.0, 1.0));
  p.width = c.width, p.height = c.height;
  // Points into c.values; diagonal moves and cost are left for the caller to set.
  p.cells = c.values.data();
  return p;
}

}  // namespace vxl::testing
