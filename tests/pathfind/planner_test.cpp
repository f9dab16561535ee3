// The planner against the reference search (expansions too, with and
// without diagonal moves), against an independent Dijkstra for the cheapest
// path, and against classic A* for weight 0.5.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <queue>
#include <set>
#include <tuple>

#include "grid_cases.h"

namespace vxl {

class PlannerTestAccess {
 public:
  // Writes the planner's private sequence limit so a test can force entry sequences to be
  // renumbered often.
  static void setSequenceLimit(Planner& planner, uint32_t limit) { planner.sequenceLimit_ = limit; }
};

namespace {

using testing::Cells;
using testing::GridCase;

struct PlannerResult {
  bool started = false;
  bool found = false;
  Cells path;
  int64_t expansions = 0;
};

// Runs one planner search with the given diagonal settings; a sequenceLimit of 0 leaves the
// planner's own limit. The result mirrors ReferenceResult so the two compare field by field.
PlannerResult plan(const GridCase& c, bool diagonalMoves = false, bool diagonalCost = true,
                   uint32_t sequenceLimit = 0) {
  AStarPlanner planner;
  if (sequenceLimit) PlannerTestAccess::setSequenceLimit(planner, sequenceLimit);
  PlannerParams p = testing::plannerParams(c);
  p.diagonalMoves = diagonalMoves;
  p.diagonalCost = diagonalCost;
  PlannerResult result;
  result.started = planner.initialise(p);
  if (!result.started) return result;
  // reset follows initialise and comes before search, as everywhere in these tests.
  planner.reset();
  result.found = planner.search();
  // pathLength sizes the two buffers that pathCells fills with x and y separately.
  std::vector<int32_t> xs(planner.pathLength()), ys(xs.size());
  planner.pathCells(xs.data(), ys.data());
  for (size_t i = 0; i < xs.size(); ++i) result.path.emplace_back(xs[i], ys[i]);
  result.expansions = planner.expansions();
  return result;
}

void expectSameSearch(const GridCase& c, const PlannerResult& got, const testing::ReferenceResult& expected) {
  // ASSERT here because comparing the rest of a search that did not start, or whose path differs,
  // would only add noise.
  ASSERT_EQ(got.started, expected.started);
  EXPECT_EQ(got.found, expected.found);
  ASSERT_EQ(got.path, expected.path);
  // A goal on a wall is given up at once instead of after searching every
  // reachable cell.
  if (c.inside(c.goalX, c.goalY) && c.at(c.goalX, c.goalY) > 0) {
    EXPECT_EQ(got.expansions, expected.expansions);
  }
}

TEST(Planner, ExpandsLikeTheReference) {
  // Moves along the diagonals are not used by the command, but the planner
  // offers them with either diagonal cost.
  struct Mode {
    bool diagonalMoves, diagonalCost;
    int cases;
  };
  // Straight moves get the most cases; the two diagonal modes differ only in whether a diagonal
  // step costs the entered cell times 1.4142137 or just the cell.
  const Mode modes[] = {{false, true, 1500}, {true, true, 700}, {true, false, 700}};
  // A fixed seed keeps each failing case reproducible from its trace.
  std::mt19937 rng(99);
  for (const Mode& mode : modes) {
    for (int iteration = 0; iteration < mode.cases; ++iteration) {
      GridCase c = testing::randomGridCase(rng);
      SCOPED_TRACE(::testing::Message() << "diagonals " << mode.diagonalMoves << "/" << mode.diagonalCost
                                        << " case " << iteration << ": " << c.describe());
      expectSameSearch(c, plan(c, mode.diagonalMoves, mode.diagonalCost),
                       testing::referencePath(c, mode.diagonalMoves, mode.diagonalCost));
      // A fatal failure inside the helper only returns from the helper, so the test stops here
      // after the first one.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(Planner, RenumberingTheOpenListKeepsTheOrder) {
  // Entry sequences are renumbered before they run out; with a tiny limit
  // that happens all the time.
  std::mt19937 rng(5);
  for (int iteration = 0; iteration < 400; ++iteration) {
    GridCase c = testing::randomGridCase(rng);
    SCOPED_TRACE(::testing::Message() << "case " << iteration << ": " << c.describe());
    // A limit between 1 and 300 forces renumbering even in small searches; even iterations also
    // allow diagonal moves.
    uint32_t limit = 1 + rng() % 300;
    expectSameSearch(c, plan(c, iteration % 2 == 0, true, limit), testing::referencePath(c, iteration % 2 == 0));
    if (HasFatalFailure()) return;
  }
}

TEST(Planner, ReleasedPlannerSearchesAgain) {
  std::mt19937 rng(11);
  GridCase c;
  // Draws until a case the planner can solve, so both rounds below must succeed.
  do c = testing::randomGridCase(rng);
  while (!plan(c).found);
  AStarPlanner planner;
  ASSERT_TRUE(planner.initialise(testing::plannerParams(c)));
  int32_t lengths[2];
  int64_t expansions[2];
  for (int round = 0; round < 2; ++round) {
    planner.reset();
    ASSERT_TRUE(planner.search());
    lengths[round] = planner.pathLength();
    expansions[round] = planner.expansions();
    // After release the path is gone, yet the next reset and search must repeat the first round
    // exactly.
    planner.release();
    EXPECT_EQ(planner.pathLength(), 0);
  }
  EXPECT_EQ(lengths[0], lengths[1]);
  EXPECT_EQ(expansions[0], expansions[1]);
}

TEST(Planner, CellCosts) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<double> values;
    std::vector<float> costs;
  };
  // Costs are value / largest + 1 with walls at -1: with largest 4, a value of 2 gives 2 / 4 + 1 =
  // 1.5. -0.0 and NaN are not above zero; 1e300 is worked in double before narrowing, giving 2 and
  // 1.5; infinity counts as DBL_MAX, so 1e308 costs 1e308 / DBL_MAX + 1.
  const Case cases[] = {
      {"scaled by the largest", {4, 2, 1, 0}, {2, 1.5f, 1.25f, -1}},
      {"negative and NaN are walls", {-1, nan, 3, -0.0}, {-1, -1, 2, -1}},
      {"beyond the float range", {1e300, 5e299, 1, 1e-300}, {2, 1.5f, 1, 1}},
      {"infinity as the largest", {inf, 1e308, -inf, 1}, {2, static_cast<float>(1e308 / DBL_MAX + 1), -1, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GridCase c;
    // goalX = 3 keeps the goal apart from the start at (0, 0).
    c.width = 4, c.height = 1, c.values = k.values, c.goalX = 3;
    AStarPlanner planner;
    ASSERT_TRUE(planner.initialise(testing::plannerParams(c)));
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(planner.cellCost(i, 0), k.costs[i]) << i;
  }
}

// Cost of the cheapest path by Dijkstra over the planner's cell costs, in
// double; infinity when the goal cannot be reached.
double cheapestCost(const GridCase& c, const AStarPlanner& costs) {
  std::vector<double> best(c.values.size(), INFINITY);
  using Item = std::pair<double, int32_t>;
  // Min-heap on distance; a cell may sit in it several times, and stale entries are skipped below.
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  // Called only after the planner accepted the case, so both cells lie on the grid.
  int32_t start = c.startY * c.width + c.startX, goal = c.goalY * c.width + c.goalX;
  best[start] = 0;
  queue.push({0, start});
  while (!queue.empty()) {
    auto [d, cell] = queue.top();
    queue.pop();
    if (d > best[cell]) continue;
    // Entering a cell costs its planner cost and the start's own cost is never charged, matching
    // the sum in the test.
    if (cell == goal) return d;
    int32_t x = cell % c.width, y = cell / c.width;
    const int32_t steps[4][2] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}};
    for (auto [dx, dy] : steps) {
      if (!c.inside(x + dx, y + dy)) continue;
      int32_t next = cell + dy * c.width + dx;
      double cost = costs.cellCost(next % c.width, next / c.width);
      // Walls are -1; dropping moves that do not improve keeps duplicates out of the heap.
      if (cost < 0 || d + cost >= best[next]) continue;
      best[next] = d + cost;
      queue.push({best[next], next});
    }
  }
  return INFINITY;
}

TEST(Planner, WeightZeroFindsTheCheapestPath) {
  std::mt19937 rng(2024);
  int compared = 0;
  for (int iteration = 0; iteration < 1500; ++iteration) {
    GridCase c = testing::randomGridCase(rng);
    // With weight 0 the heuristic leaves f, so the planner's path must be a cheapest one.
    c.weight = 0;
    SCOPED_TRACE(::testing::Message() << "case " << iteration << ": " << c.describe());
    AStarPlanner planner;
    if (!planner.initialise(testing::plannerParams(c))) continue;
    planner.reset();
    bool found = planner.search();
    double best = cheapestCost(c, planner);
    // The planner finds a path exactly when Dijkstra reaches the goal.
    ASSERT_EQ(found, std::isfinite(best));
    if (!found) continue;
    std::vector<int32_t> xs(planner.pathLength()), ys(xs.size());
    planner.pathCells(xs.data(), ys.data());
    double cost = 0;
    // Sums from the second cell, as cheapestCost does not charge the start.
    for (size_t i = 1; i < xs.size(); ++i) cost += planner.cellCost(xs[i], ys[i]);
    // The search adds its costs in float.
    EXPECT_NEAR(cost, best, best * 1e-5);
    ++compared;
  }
  // Makes sure the draw gave enough solvable cases for the comparison to mean something.
  EXPECT_GT(compared, 700);
}

// Classic A*: f = g + h, among equal f the earliest entry first, improved
// nodes re-entering as newcomers.
Cells classicAStar(const GridCase& c, int64_t& expansions) {
  const int32_t n = c.width * c.height, goal = c.goalY * c.width + c.goalX;
  std::vector<double> g(n, INFINITY);
  std::vector<int32_t> parent(n, -1);
  std::vector<std::pair<double, uint64_t>> entry(n, {0, 0});
  std::vector<bool> open(n, false);
  // Ordered by f, then entry sequence, then cell, so begin() is the lowest f entered earliest.
  std::set<std::tuple<double, uint64_t, int32_t>> queue;
  uint64_t sequence = 0;
  // Re-entering an open cell drops its old entry and gives it a fresh sequence, so an improved
  // node queues behind others of equal f.
  auto enter = [&](int32_t cell, double f) {
    if (open[cell]) queue.erase({entry[cell].first, entry[cell].second, cell});
    entry[cell] = {f, sequence++};
    open[cell] = true;
    queue.insert({f, entry[cell].second, cell});
  };
  int32_t start = c.startY * c.width + c.startX;
  g[start] = 0;
  enter(start, 0);
  expansions = 0;
  while (!queue.empty()) {
    int32_t cell = std::get<2>(*queue.begin());
    queue.erase(queue.begin());
    open[cell] = false;
    // Every pop counts, the goal's too, the way the reference counts expansions.
    ++expansions;
    if (cell == goal) {
      Cells path;
      // Walks parents back from the goal; the start's parent of -1 ends the walk.
      for (int32_t at = cell; at >= 0; at = parent[at]) path.insert(path.begin(), {at % c.width, at / c.width});
      return path;
    }
    int32_t x = cell % c.width, y = cell / c.width;
    const int32_t steps[4][2] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}};
    for (auto [dx, dy] : steps) {
      int32_t nx = x + dx, ny = y + dy;
      if (!c.inside(nx, ny) || !(c.at(nx, ny) > 0)) continue;
      int32_t next = ny * c.width + nx;
      double g2 = g[cell] + 2;  // one value everywhere costs 2 per step
      // There is no closed check, so a popped cell re-enters if its g improves, as in the
      // reference.
      if (!(g2 < g[next])) continue;
      g[next] = g2;
      parent[next] = cell;
      // Manhattan h, the same as the reference uses.
      enter(next, g2 + std::abs(c.goalX - nx) + std::abs(c.goalY - ny));
    }
  }
  return {};
}

TEST(Planner, HalfWeightOrdersLikeClassicAStar) {
  // With one value everywhere every step costs exactly 2, so f = (g + h) / 2
  // holds without rounding and the two searches expand the same cells.
  std::mt19937 rng(8);
  for (int iteration = 0; iteration < 300; ++iteration) {
    GridCase c = testing::randomGridCase(rng);
    // A value of 3 on every walkable cell makes each cost 3 / 3 + 1 = 2; walls keep their values.
    for (double& v : c.values) v = v > 0 ? 3 : v;
    c.weight = 0.5;
    SCOPED_TRACE(::testing::Message() << "case " << iteration << ": " << c.describe());
    PlannerResult got = plan(c);
    // started guarantees the goal is on the grid; goals on walls are skipped because the planner
    // gives those up at once, so expansions would differ.
    if (!got.started || !(c.at(c.goalX, c.goalY) > 0)) continue;
    int64_t expansions = 0;
    Cells expected = classicAStar(c, expansions);
    ASSERT_EQ(got.path, expected);
    EXPECT_EQ(got.expansions, expansions);
  }
}

}  // namespace
}  // namespace vxl
