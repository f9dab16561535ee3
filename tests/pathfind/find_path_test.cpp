// The path command: agreement with the reference search in every array form,
// the shape of the path array, and the cases where no search can start.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "grid_cases.h"

namespace vxl {
namespace {

using testing::Cells;
using testing::GridCase;

// A path array holding something else, to see whether the command touched it.
template <typename A>
A untouchedPath() {
  // Dimensioned 3 by 3 with every cell 7, so any write or redimensioning by the command shows.
  A path;
  dimension(path, 3, 3, 0, 0);
  for (int32_t i = 0; i < 9; ++i) path.data[i] = 7;
  return path;
}

template <typename A>
void expectUntouched(const A& path) {
  EXPECT_EQ(path.dims[0], 3);
  EXPECT_EQ(path.dims[1], 3);
  // Checks all nine cells, unlike runForm, which looks only at the first and last.
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(path.data[i], 7);
}

// Runs the command in one of its three forms; the integer grid form only on
// whole-number grids.
int32_t runForm(int form, const GridCase& c, Cells& cells, bool& untouched) {
  // Marks the path untouched when it is still 3 by 3 with its first and last cells still 7, then
  // reads the path rows into cells.
  auto finish = [&](auto& path) {
    untouched = path.dims[0] == 3 && path.dims[1] == 3 && path.data[0] == 7 && path.data[8] == 7;
    cells = testing::pathOf(path);
  };
  // Form 0 is a number grid with an integer path, form 1 a number grid with a number path, and any
  // other form an integer grid with an integer path.
  if (form == 0) {
    NumberArray grid = testing::numberGrid(c);
    IntArray path = untouchedPath<IntArray>();
    int32_t n = findPath(grid, path, c.weight, c.startX, c.startY, c.goalX, c.goalY);
    finish(path);
    return n;
  }
  if (form == 1) {
    NumberArray grid = testing::numberGrid(c);
    NumberArray path = untouchedPath<NumberArray>();
    int32_t n = findPath(grid, path, c.weight, c.startX, c.startY, c.goalX, c.goalY);
    finish(path);
    return n;
  }
  // An integer grid cannot hold fractional values, so the caller picks this form only for
  // whole-number cases.
  IntArray grid = testing::intGrid(c);
  IntArray path = untouchedPath<IntArray>();
  int32_t n = findPath(grid, path, c.weight, c.startX, c.startY, c.goalX, c.goalY);
  finish(path);
  return n;
}

// Every step goes to a horizontal or vertical neighbour that is no wall.
void expectWalkable(const GridCase& c, const Cells& cells) {
  for (size_t i = 1; i < cells.size(); ++i) {
    auto [x, y] = cells[i];
    auto [px, py] = cells[i - 1];
    // A Manhattan distance of 1 between consecutive cells rules out diagonal moves, jumps and
    // repeated cells.
    ASSERT_EQ(std::abs(x - px) + std::abs(y - py), 1) << "step " << i;
    // Cells of 0 or below are walls, so each step must land on a positive cell.
    ASSERT_GT(c.at(x, y), 0) << "step " << i;
  }
}

TEST(PathCommand, AgreesWithTheReferenceOnRandomGrids) {
  // The fixed seed keeps the 3000 cases the same on every run.
  std::mt19937 rng(1212);
  int found = 0, notFound = 0, notStarted = 0;
  for (int iteration = 0; iteration < 3000; ++iteration) {
    GridCase c = testing::randomGridCase(rng);
    SCOPED_TRACE(::testing::Message() << "case " << iteration << ": " << c.describe());
    testing::ReferenceResult expected = testing::referencePath(c);
    // Whole-number cases cycle through all three forms, the others through the two number-grid
    // forms.
    int form = c.integral ? iteration % 3 : iteration % 2;
    Cells cells;
    bool untouched = false;
    int32_t n = runForm(form, c, cells, untouched);
    if (!expected.started) {
      ++notStarted;
      // When the reference cannot start, the command returns 0 and leaves the path array as it
      // was.
      EXPECT_EQ(n, 0);
      EXPECT_TRUE(untouched);
      continue;
    }
    (expected.found ? found : notFound)++;
    ASSERT_EQ(cells, expected.path);
    // The result counts the cells of the path, start and goal included.
    EXPECT_EQ(n, static_cast<int32_t>(expected.path.size()));
    // Only a non-empty path has ends and steps to check.
    if (!cells.empty()) {
      EXPECT_EQ(cells.front(), std::make_pair(c.startX, c.startY));
      EXPECT_EQ(cells.back(), std::make_pair(c.goalX, c.goalY));
      expectWalkable(c, cells);
    }
  }
  // The mix reaches every outcome often.
  EXPECT_GT(found, 1000);
  EXPECT_GT(notFound, 200);
  EXPECT_GT(notStarted, 200);
}

TEST(PathCommand, PathRowsRunFromStartToGoal) {
  GridCase c = testing::gridFromRows({".#...",  //
                                      ".#.#.",  //
                                      "...#."});
  c.goalX = 4;
  NumberArray grid = testing::numberGrid(c);
  IntArray path;
  // The walls at x 1 force the path down to row 2, across, up column 2 and along row 0 to x 4: 9
  // cells.
  ASSERT_EQ(findPath(grid, path, 0.5, 0, 0, 4, 0), 9);
  // The path array holds one row per cell and two columns for the cell's coordinates.
  EXPECT_EQ(path.dims[0], 9);
  EXPECT_EQ(path.dims[1], 2);
  EXPECT_EQ(path.dimCount, 2);
  EXPECT_EQ(testing::pathOf(path),
            (Cells{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {3, 0}, {4, 0}}));
}

TEST(PathCommand, EqualCostsAreTakenFirstComeFirstServed) {
  // From the middle of an even field the neighbours enter the open list up,
  // right, left, down; of two equally cheap ways the one through the cell
  // that entered first wins.
  GridCase c = testing::gridFromRows({"...", "...", "..."});
  NumberArray grid = testing::numberGrid(c);
  struct Case {
    int32_t goalX, goalY;
    std::pair<int32_t, int32_t> via;
  };
  // Each goal is a corner beside the centre with two equally short ways. For (2,0), the way
  // through (1,0), entered as up, beats (2,1), entered as right; likewise up beats left for (0,0),
  // right beats down for (2,2), and left beats down for (0,2).
  const Case cases[] = {{2, 0, {1, 0}}, {0, 0, {1, 0}}, {2, 2, {2, 1}}, {0, 2, {0, 1}}};
  // The tie-break must hold both without and with the weight.
  for (double weight : {0.0, 0.5}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(::testing::Message() << "goal " << k.goalX << "," << k.goalY << " weight " << weight);
      IntArray path;
      ASSERT_EQ(findPath(grid, path, weight, 1, 1, k.goalX, k.goalY), 3);
      EXPECT_EQ(testing::pathOf(path)[1], k.via);
    }
  }
}

TEST(PathCommand, DiagonalNeighboursAreThreeCellsApart) {
  GridCase c = testing::gridFromRows({"....", "....", "...."});
  NumberArray grid = testing::numberGrid(c);
  IntArray path;
  // (1,1) to (2,2) takes three cells, including the side step, because only horizontal and
  // vertical moves exist; (3,0) to (2,1) with weight 1 does the same.
  EXPECT_EQ(findPath(grid, path, 0, 1, 1, 2, 2), 3);
  EXPECT_EQ(findPath(grid, path, 1, 3, 0, 2, 1), 3);
}

TEST(PathCommand, OneValueEverywhereGivesPathsOfFewestSteps) {
  std::mt19937 rng(7);
  for (double value : {1.0, 250.0}) {
    for (double weight : {0.0, 0.5, 1.0}) {
      GridCase c;
      c.width = 20, c.height = 15;
      // 300 is 20 × 15, every cell holding the same value.
      c.values.assign(300, value);
      NumberArray grid = testing::numberGrid(c);
      for (int trial = 0; trial < 20; ++trial) {
        int32_t sx = rng() % 20, sy = rng() % 15, gx = rng() % 20, gy = rng() % 15;
        // Start equal to goal is a case where no search starts, checked in its own test.
        if (sx == gx && sy == gy) continue;
        IntArray path;
        // With equal values the path is as short as possible: the Manhattan distance plus one,
        // e.g. (2,3) to (5,1) gives 3 + 2 + 1 = 6 cells.
        EXPECT_EQ(findPath(grid, path, weight, sx, sy, gx, gy), std::abs(gx - sx) + std::abs(gy - sy) + 1)
            << value << " " << weight;
      }
    }
  }
}

TEST(PathCommand, WallsAtTheEnds) {
  GridCase c = testing::gridFromRows({"....",  //
                                      ".##.",  //
                                      "...."});
  struct Case {
    const char* what;
    double goalValue;
    double startValue;
    int32_t result;
  };
  // A goal on a wall, 0 or negative, gives 0, while a start on a wall still searches and gives the
  // 4 cells along row 0.
  const Case cases[] = {{"goal on a zero wall", 0, 1, 0},
                        {"goal on a negative wall", -3, 1, 0},
                        {"start on a wall", 1, 0, 4},
                        {"start on a negative wall", 1, -1, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The index is y × 4 + x, so 0 is the start and 3 the goal. Both are set in every round, so no
    // value carries over from the previous case.
    c.values[0] = k.startValue;  // (0, 0)
    c.values[3] = k.goalValue;   // (3, 0)
    NumberArray grid = testing::numberGrid(c);
    IntArray path = untouchedPath<IntArray>();
    EXPECT_EQ(findPath(grid, path, 0.5, 0, 0, 3, 0), k.result);
    // Unlike the cases that cannot start, a goal on a wall resizes the path array to 0 by 0.
    EXPECT_EQ(path.dims[0], k.result);
    EXPECT_EQ(path.dims[1], k.result ? 2 : 0);
    if (k.result) {
      EXPECT_EQ(testing::pathOf(path).front(), std::make_pair(0, 0));
    }
  }
}

TEST(PathCommand, SearchesThatCannotStartLeaveThePathArray) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  NumberArray field;
  dimension(field, 4, 3, 0, 0);
  std::fill(field.data, field.data + 12, 1.0);
  NumberArray line;
  dimension(line, 5, 0, 0, 0);
  std::fill(line.data, line.data + 5, 1.0);
  NumberArray empty;
  NumberArray emptied;
  dimension(emptied, 0, 0, 0, 0);
  NumberArray walls;
  dimension(walls, 4, 3, 0, 0);
  std::fill(walls.data, walls.data + 12, -2.0);
  walls.data[5] = nan;
  struct Case {
    const char* what;
    const NumberArray& grid;
    double sx, sy, gx, gy;
  };
  // No search starts when start equals goal, an end lies outside the grid, the grid is not
  // two-dimensional or has no cells, or no cell is passable.
  const Case cases[] = {
      {"start equal to goal", field, 1, 1, 1, 1},
      {"start equal to goal after truncation", field, 1.9, 1, 1, 1.5},
      {"start left of the grid", field, -1, 0, 3, 2},
      {"start below the grid", field, 0, 3, 3, 2},
      {"goal right of the grid", field, 0, 0, 4, 2},
      {"goal above the grid", field, 0, 0, 0, -1},
      {"NaN start", field, nan, 0, 3, 2},
      {"one-dimensional grid", line, 0, 0, 3, 0},
      {"never dimensioned grid", empty, 0, 0, 1, 0},
      {"grid dimensioned to nothing", emptied, 0, 0, 1, 0},
      {"no passable cell", walls, 0, 0, 3, 2},
  };
  // Coordinates are truncated, so 1.9 and 1.5 both become 1, and the second case has start and
  // goal both at (1,1).
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (std::isnan(k.sx)) {
      // NaN reads as 0, which is a valid start: the goal decides.
      IntArray path;
      // Start (0,0) to goal (3,2) on the open 4 by 3 field takes 3 + 2 + 1 = 6 cells.
      EXPECT_EQ(findPath(k.grid, path, 0, k.sx, k.sy, k.gx, k.gy), 6);
      continue;
    }
    // Each case runs with an integer and a number path array, and both must stay 3 by 3 with every
    // cell 7.
    IntArray intPath = untouchedPath<IntArray>();
    EXPECT_EQ(findPath(k.grid, intPath, 0, k.sx, k.sy, k.gx, k.gy), 0);
    expectUntouched(intPath);
    NumberArray numberPath = untouchedPath<NumberArray>();
    EXPECT_EQ(findPath(k.grid, numberPath, 0, k.sx, k.sy, k.gx, k.gy), 0);
    expectUntouched(numberPath);
  }
  // The one-dimensional integer grid is checked on its own, since the case table holds only number
  // grids.
  IntArray intLine;
  dimension(intLine, 5, 0, 0, 0);
  IntArray intPath = untouchedPath<IntArray>();
  EXPECT_EQ(findPath(intLine, intPath, 0, 0, 0, 3, 0), 0);
  expectUntouched(intPath);
}

TEST(PathCommand, NumberPathArrayTakesExactlyThePath) {
  GridCase c = testing::gridFromRows({"...", "#.#", "..."});
  NumberArray grid = testing::numberGrid(c);
  NumberArray path;
  // A 4 × 5 × 2 array of 40 cells.
  dimension(path, 4, 5, 2, 0);  // larger, with a third dimension
  std::fill(path.data, path.data + 40, 9.0);
  ASSERT_EQ(findPath(grid, path, 0, 0, 0, 2, 2), 5);
  // The command reshapes the array to exactly 5 rows of 2 and drops the third dimension.
  EXPECT_EQ(path.dims[0], 5);
  EXPECT_EQ(path.dims[1], 2);
  EXPECT_EQ(path.dims[2], 0);
  EXPECT_EQ(path.dimCount, 2);
  EXPECT_EQ(testing::pathOf(path), (Cells{{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}}));

  // Walled off: an empty path array.
  grid.data[4] = 0;
  EXPECT_EQ(findPath(grid, path, 0, 0, 0, 2, 2), 0);
  // A search that started but found no way leaves the array at 0 by 0, not untouched.
  EXPECT_EQ(path.dims[0], 0);
  EXPECT_EQ(path.dims[1], 0);
}

TEST(PathCommand, GridMayBeThePathArray) {
  GridCase c = testing::gridFromRows({"....", "....", "...."});
  NumberArray grid = testing::numberGrid(c);
  // The grid is also the output array, yet the count is still 6 and the path still ends at the
  // goal.
  ASSERT_EQ(findPath(grid, grid, 0, 0, 0, 3, 2), 6);
  EXPECT_EQ(testing::pathOf(grid).back(), std::make_pair(3, 2));
}

TEST(PathCommand, OddCellValues) {
  // NaN is a wall; an infinite value is the dearest cell; values beyond the
  // float range still order the costs.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double value;  // the three cells between the two ways
  };
  const Case cases[] = {{"NaN is a wall", nan},
                        {"infinity is the dearest", inf},
                        {"1e300 among ones is the dearest", 1e300},
                        {"-infinity is a wall", -inf}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Straight through costs 3 x 2 + 1; round the top 6 cells of about 1.
    GridCase c = testing::gridFromRows({".....", "....."});
    // Index 5 + x is row 1 of the 5-wide grid, so cells x 1 to 3 between start (0,1) and goal
    // (4,1) take the odd value.
    for (int32_t x = 1; x <= 3; ++x) c.values[5 + x] = k.value;
    NumberArray grid = testing::numberGrid(c);
    IntArray path;
    // Going round through row 0 takes 7 cells against 5 straight through, and every case must go
    // round, either because the cells are walls or because they cost more.
    EXPECT_EQ(findPath(grid, path, 0, 0, 1, 4, 1), 7);
    // Every path cell lies in row 0 or in an end column, so none of the three odd cells is used.
    for (auto [x, y] : testing::pathOf(path)) EXPECT_TRUE(y == 0 || x == 0 || x == 4) << x << "," << y;
  }
  // A NaN weight searches like weight 0.
  std::mt19937 rng(3);
  for (int i = 0; i < 50; ++i) {
    GridCase c = testing::randomGridCase(rng);
    NumberArray grid = testing::numberGrid(c);
    IntArray byNan, byZero;
    // A NaN weight must give the same count and the same cells as weight 0 on 50 random cases.
    EXPECT_EQ(findPath(grid, byNan, nan, c.startX, c.startY, c.goalX, c.goalY),
              findPath(grid, byZero, 0, c.startX, c.startY, c.goalX, c.goalY));
    EXPECT_EQ(testing::pathOf(byNan), testing::pathOf(byZero));
  }
}

}  // namespace
}  // namespace vxl
