// Path searches on large grids: the path command, beside a textbook A* over
// std::priority_queue and the reference search with its sorted ring buffer
// (on the sizes it finishes). Grids: an open field, 30 % random walls and a
// maze, searched corner to corner with weights 0 and 0.5. Each reports the
// time per search and the expansions per second (the command's expansions
// for the command and the reference, its own for the textbook search) per
// second of the thread's processor time, which a machine shared with other
// work distorts less than the wall clock.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <vxl/pathfind.h>

#include "pathfind/planner.h"
#include "tests/pathfind/reference_astar.h"

namespace {

enum class Terrain { open, walls, maze };

// Start stays at (0, 0) for every terrain; grid() sets the goal and fills cells with size × size
// values, where the textbook search treats values above 0 as passable.
struct Grid {
  vxl::NumberArray cells;
  int32_t size = 0;
  int32_t startX = 0, startY = 0, goalX = 0, goalY = 0;
};

// Example: size 256 gives a 128 × 128 lattice whose cell (x, y) is grid square (2x, 2y).
void carveMaze(std::vector<double>& v, int32_t size, std::mt19937& rng) {
  // Passages on even coordinates, walls between; an iterative depth-first
  // walk opens one wall per new lattice cell.
  const int32_t cells = size / 2;
  std::vector<uint8_t> seen(size_t(cells) * cells, 0);
  std::vector<int32_t> stack{0};
  seen[0] = 1;
  v[0] = 1;
  const int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  while (!stack.empty()) {
    int32_t at = stack.back(), x = at % cells, y = at / cells;
    int32_t options[4], count = 0;
    for (int32_t d = 0; d < 4; ++d) {
      int32_t nx = x + steps[d][0], ny = y + steps[d][1];
      if (nx >= 0 && nx < cells && ny >= 0 && ny < cells && !seen[size_t(ny) * cells + nx]) options[count++] = d;
    }
    if (count == 0) {
      stack.pop_back();
      continue;
    }
    // A random unvisited neighbour is picked; with none left the walk backtracks above.
    int32_t d = options[rng() % count];
    int32_t nx = x + steps[d][0], ny = y + steps[d][1];
    seen[size_t(ny) * cells + nx] = 1;
    // Opens the wall square midway between (2x, 2y) and (2nx, 2ny).
    v[size_t(2 * y + steps[d][1]) * size + 2 * x + steps[d][0]] = 1;
    v[size_t(2 * ny) * size + 2 * nx] = 1;
    stack.push_back(ny * cells + nx);
  }
}

// Grids are built once per terrain and size and cached, so building stays outside the timed loops
// and the command, textbook and reference searches see identical cells.
const Grid& grid(Terrain terrain, int32_t size) {
  static std::map<std::pair<Terrain, int32_t>, std::unique_ptr<Grid>> grids;
  auto& slot = grids[{terrain, size}];
  if (slot) return *slot;
  slot = std::make_unique<Grid>();
  Grid& g = *slot;
  g.size = size;
  // A maze starts as all wall (0) and is carved open; the other terrains start all open (1).
  std::vector<double> v(size_t(size) * size, terrain == Terrain::maze ? 0.0 : 1.0);
  // A fixed seed gives the same walls and maze on every run.
  std::mt19937 rng(42);
  g.goalX = g.goalY = size - 1;
  if (terrain == Terrain::walls) {
    for (double& cell : v)
      if (rng() % 10 < 3) cell = 0;
    // The 3 × 3 corners at start and goal are reopened so neither is walled in.
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 3; ++x) v[size_t(y) * size + x] = v[size_t(size - 1 - y) * size + size - 1 - x] = 1;
  } else if (terrain == Terrain::maze) {
    carveMaze(v, size, rng);
    // Passages lie on even coordinates, so for size 256 square 255 stays wall and the goal moves
    // to 254.
    g.goalX = g.goalY = size - 2;
  }
  vxl::dimension(g.cells, size, size, 0, 0);
  // cells.data is filled in row-major order, y * size + x.
  std::copy(v.begin(), v.end(), g.cells.data);
  return g;
}

vxl::PlannerParams paramsFor(const Grid& g, double weight) {
  vxl::PlannerParams p;
  p.startX = g.startX, p.startY = g.startY, p.goalX = g.goalX, p.goalY = g.goalY;
  p.weight = static_cast<float>(weight);
  p.width = p.height = g.size;
  p.cells = g.cells.data;
  return p;
}

void report(benchmark::State& state, int64_t expansions, int32_t pathCells) {
  state.counters["expansions"] = static_cast<double>(expansions);
  // kIsIterationInvariantRate multiplies the per-search expansions by the iteration count before
  // dividing by time.
  state.counters["expansions/s"] = benchmark::Counter(static_cast<double>(expansions),
                                                      benchmark::Counter::kIsIterationInvariantRate);
  state.counters["path"] = pathCells;
}

void pathCommand(benchmark::State& state, Terrain terrain, int32_t size, double weight) {
  const Grid& g = grid(terrain, size);
  vxl::AStarPlanner planner;
  planner.initialise(paramsFor(g, weight));
  // findPath returns only the path length, so expansions are counted once by an untimed planner
  // run with the same parameters, and only findPath is timed.
  planner.reset();
  planner.search();
  const int64_t expansions = planner.expansions();
  planner.release();
  vxl::IntArray path;
  int32_t cells = 0;
  for (auto _ : state) {
    cells = vxl::findPath(g.cells, path, weight, g.startX, g.startY, g.goalX, g.goalY);
    benchmark::DoNotOptimize(path.data);
  }
  report(state, expansions, cells);
}

// Textbook A*: a priority queue of (f, cell) with stale entries skipped,
// costs worked out like the command's.
int32_t textbookSearch(const Grid& g, float weight, int64_t& expansions) {
  const int32_t size = g.size;
  const size_t n = size_t(size) * size;
  const double* cells = g.cells.data;
  double largest = 0;
  // Step costs are scaled by the largest cell value.
  for (size_t i = 0; i < n; ++i) largest = std::max(largest, cells[i]);
  std::vector<float> cost(n, INFINITY);
  std::vector<int32_t> parent(n, -1);
  std::vector<uint8_t> closed(n, 0);
  using Entry = std::pair<float, int32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  const int32_t start = g.startY * size + g.startX, goal = g.goalY * size + g.goalX;
  cost[start] = 0;
  open.push({0.0f, start});
  expansions = 0;
  while (!open.empty()) {
    const int32_t cell = open.top().second;
    open.pop();
    // Stale entries, left when a cell was pushed again at lower cost, are skipped so each cell is
    // expanded once and expansions counts distinct cells.
    if (closed[cell]) continue;
    closed[cell] = 1;
    ++expansions;
    if (cell == goal) {
      int32_t length = 0;
      // The length counts cells from goal back to start inclusive, following parents until -1.
      for (int32_t at = cell; at >= 0; at = parent[at]) ++length;
      return length;
    }
    const int32_t x = cell % size, y = cell / size;
    const int32_t steps[4][2] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}};
    for (auto [dx, dy] : steps) {
      const int32_t nx = x + dx, ny = y + dy;
      if (nx < 0 || nx >= size || ny < 0 || ny >= size) continue;
      const int32_t next = ny * size + nx;
      const double value = cells[next];
      if (!(value > 0) || closed[next]) continue;
      // A step costs value / largest + 1, between just above 1 and 2; a cell at the largest value
      // costs 2.
      const float g2 = cost[cell] + static_cast<float>(value / largest + 1.0);
      if (!(g2 < cost[next])) continue;
      cost[next] = g2;
      parent[next] = cell;
      const float h = static_cast<float>(std::abs(g.goalX - nx) + std::abs(g.goalY - ny));
      // The priority is (1 − weight) × g + weight × h: weight 0 orders by cost alone, weight 0.5
      // by the mean of cost and the Manhattan distance.
      open.push({g2 + weight * (h - g2), next});
    }
  }
  // 0 when the open list empties without reaching the goal.
  return 0;
}

void textbook(benchmark::State& state, Terrain terrain, int32_t size, double weight) {
  const Grid& g = grid(terrain, size);
  int64_t expansions = 0;
  int32_t cells = 0;
  for (auto _ : state) benchmark::DoNotOptimize(cells = textbookSearch(g, static_cast<float>(weight), expansions));
  report(state, expansions, cells);
}

void referenceSearch(benchmark::State& state, Terrain terrain, int32_t size, double weight) {
  const Grid& g = grid(terrain, size);
  int64_t expansions = 0;
  int32_t cells = 0;
  for (auto _ : state) {
    // The oracle is built and initialised inside the loop, so its setup is timed with the search.
    vxl::reference::AStar oracle;
    oracle.initialise({g.startX, g.startY, g.goalX, g.goalY, true, false, static_cast<float>(weight), g.size,
                       g.size, g.cells.data});
    oracle.start();
    oracle.search();
    expansions = oracle.expansions;
    cells = static_cast<int32_t>(oracle.path().size());
  }
  report(state, expansions, cells);
}

// Registration runs when this file's statics are initialised; names read like
// findPath/walls30/1024/w0.5.
const bool registered = [] {
  const std::pair<Terrain, const char*> terrains[] = {
      {Terrain::open, "open"}, {Terrain::walls, "walls30"}, {Terrain::maze, "maze"}};
  for (int32_t size : {256, 1024, 4096}) {
    for (auto [terrain, terrainName] : terrains) {
      for (double weight : {0.0, 0.5}) {
        std::string suffix = std::string("/") + terrainName + "/" + std::to_string(size) + "/w" +
                             (weight == 0 ? "0" : "0.5");
        benchmark::RegisterBenchmark(("findPath" + suffix).c_str(), pathCommand, terrain, size, weight)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("textbookAStar" + suffix).c_str(), textbook, terrain, size, weight)
            ->Unit(benchmark::kMillisecond);
        // The reference search runs only at size 256, one iteration each: 36 command and textbook
        // benchmarks plus 6 reference ones.
        if (size == 256)
          benchmark::RegisterBenchmark(("referenceAStar" + suffix).c_str(), referenceSearch, terrain, size, weight)
              ->Unit(benchmark::kMillisecond)
              ->Iterations(1);
      }
    }
  }
  return true;
}();

}  // namespace
