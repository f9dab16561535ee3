#include "pathfind/planner.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

namespace vxl {

namespace {

constexpr float diagonalFactor = 1.4142137f;

// The neighbour order of an expansion; a cell's step names the neighbour
// that reached it by its index here.
constexpr int32_t stepX[8] = {-1, 0, 1, 1, -1, -1, 0, 1};
constexpr int32_t stepY[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

}  // namespace

bool Planner::initialise(const PlannerParams& params) {
  initialised_ = false;
  outOfMemory_ = false;
  const int32_t w = params.width, h = params.height;
  auto inside = [&](int32_t x, int32_t y) { return x >= 0 && x < w && y >= 0 && y < h; };
  if (!inside(params.startX, params.startY) || !inside(params.goalX, params.goalY) || !params.cells)
    return false;
  if (params.startX == params.goalX && params.startY == params.goalY) return false;

  // Costs are value / M + 1 for the largest value M, worked out in double so
  // that values beyond the float range keep their order; an infinite value
  // counts as the largest finite one, and NaN is a wall like 0.
  double largest = 0;
  const int64_t count = int64_t{w} * h;
  for (int64_t i = 0; i < count; ++i) largest = std::max(largest, std::min(params.cells[i], DBL_MAX));
  if (!(largest > 0)) return false;

  tilesPerRow_ = uint32_t(w + 7) >> tileBits;
  const uint32_t tileRows = uint32_t(h + 7) >> tileBits;
  stateCount_ = size_t{tilesPerRow_} * tileRows << (2 * tileBits);
  // State indices are 31-bit.
  if (stateCount_ > size_t{INT32_MAX} || !cells_.allocate(stateCount_) || !steps_.allocate(stateCount_)) {
    cells_.release();
    steps_.release();
    outOfMemory_ = true;
    return false;
  }
  // Tile by tile, in storage order; cells beyond the grid's edges are walls.
  CellCost* out = cells_.get();
  for (uint32_t ty = 0; ty < tileRows; ++ty)
    for (uint32_t tx = 0; tx < tilesPerRow_; ++tx)
      for (int32_t y = int32_t(ty * 8); y < int32_t(ty * 8 + 8); ++y)
        for (int32_t x = int32_t(tx * 8); x < int32_t(tx * 8 + 8); ++x, ++out) {
          const double value = x < w && y < h ? params.cells[int64_t{y} * w + x] : 0.0;
          out->cost = value > 0 ? static_cast<float>(std::min(value, DBL_MAX) / largest + 1.0) : -1.0f;
          out->g = INFINITY;
        }

  params_ = params;
  params_.cells = nullptr;  // not read beyond this point
  params_.weight = std::isnan(params.weight) ? 0.0f : std::clamp(params.weight, 0.0f, 1.0f);
  cellsUsed_ = false;
  open_.clear();
  sequence_ = 0;
  pathEnd_ = -1;
  expansions_ = 0;
  initialised_ = true;
  return true;
}

void Planner::reset() {
  release();
  expansions_ = 0;
}

void Planner::release() {
  if (cellsUsed_)
    for (size_t i = 0; i < stateCount_; ++i) cells_[i].g = INFINITY;
  cellsUsed_ = false;
  open_.clear();
  sequence_ = 0;
  pathEnd_ = -1;
}

int32_t Planner::pathLength() const {
  if (pathEnd_ < 0) return 0;
  int32_t x, y, n = 1;
  cellOf(static_cast<uint32_t>(pathEnd_), x, y);
  for (uint8_t step; (step = steps_[stateIndex(x, y)]) != noStep; ++n) x -= stepX[step], y -= stepY[step];
  return n;
}

void Planner::pathCells(int32_t* xs, int32_t* ys) const {
  int32_t i = pathLength();
  if (i == 0) return;
  int32_t x, y;
  cellOf(static_cast<uint32_t>(pathEnd_), x, y);
  for (;;) {
    --i;
    xs[i] = x;
    ys[i] = y;
    const uint8_t step = steps_[stateIndex(x, y)];
    if (step == noStep) break;
    x -= stepX[step];
    y -= stepY[step];
  }
}

uint32_t Planner::orderBits(float f) {
  // Bits of a float ordered like the float: negatives flipped entirely,
  // positives with the sign bit set. -0 becomes +0 first, since they compare
  // equal.
  uint32_t bits = std::bit_cast<uint32_t>(f + 0.0f);
  return bits ^ ((bits >> 31) ? 0xFFFFFFFFu : 0x80000000u);
}

uint32_t Planner::nextSequence() {
  if (sequence_ >= sequenceLimit_) renumberOpenList();
  return sequence_++;
}

// Sequences live in 32 bits of the key: before they run out, the live
// entries are numbered afresh in their order, which keeps every comparison,
// and the stale ones are dropped.
void Planner::renumberOpenList() {
  std::erase_if(open_, [&](const OpenEntry& e) { return !isLive(e); });
  std::sort(open_.begin(), open_.end(), [](const OpenEntry& a, const OpenEntry& b) { return a.key() < b.key(); });
  for (uint32_t i = 0; i < open_.size(); ++i) open_[i].sequence = i;  // a sorted array is a heap
  sequence_ = static_cast<uint32_t>(open_.size());
}

void Planner::openPush(uint32_t cell, float g, float f, uint8_t step) {
  cellsUsed_ = true;
  cells_[cell].g = g;
  steps_[cell] = step;
  const OpenEntry entry{nextSequence(), orderBits(f), cell, g};
  const uint64_t key = entry.key();
  size_t position = open_.size();
  open_.push_back(entry);
  OpenEntry* heap = open_.data();
  while (position > 0) {
    const size_t up = (position - 1) / 2;
    if (heap[up].key() < key) break;
    heap[position] = heap[up];
    position = up;
  }
  heap[position] = entry;
}

// Floyd's removal: the hole at the top sinks along the smaller children to
// a leaf, and the last entry rises from there; it nearly always belongs low.
void Planner::openPopTop() {
  const OpenEntry last = open_.back();
  open_.pop_back();
  const size_t size = open_.size();
  if (size == 0) return;
  OpenEntry* heap = open_.data();
  size_t hole = 0;
  for (;;) {
    size_t child = 2 * hole + 1;
    if (child >= size) break;
    if (child + 1 < size && heap[child + 1].key() < heap[child].key()) ++child;
    heap[hole] = heap[child];
    hole = child;
  }
  const uint64_t key = last.key();
  while (hole > 0) {
    const size_t up = (hole - 1) / 2;
    if (heap[up].key() < key) break;
    heap[hole] = heap[up];
    hole = up;
  }
  heap[hole] = last;
}

void AStarPlanner::reset() {
  Planner::reset();
  if (!initialised_) return;
  openPush(stateIndex(params_.startX, params_.startY), 0.0f, 0.0f, noStep);
}

bool AStarPlanner::search() {
  if (!initialised_) return false;
  const int32_t width = params_.width, height = params_.height;
  const int32_t goalX = params_.goalX, goalY = params_.goalY;
  const uint32_t goal = stateIndex(goalX, goalY);
  // Only passable cells enter the open list, so a goal on a wall is never reached.
  if (cells_[goal].cost < 0) return false;
  const float weight = params_.weight;
  const float diagonalStep = params_.diagonalCost ? diagonalFactor : 1.0f;
  CellCost* cells = cells_.get();

  while (!open_.empty()) {
    const OpenEntry top = open_.front();
    openPopTop();
    if (!open_.empty()) {
      // The next entry is most likely the next node expanded: fetch its row
      // and the rows above and below in its tile while this one is handled.
      const size_t next = open_.front().cell;
      __builtin_prefetch(cells + (next >= 8 ? next - 8 : next));
      __builtin_prefetch(cells + next);
      __builtin_prefetch(cells + (next + 8 < stateCount_ ? next + 8 : next));
    }
    if (!isLive(top)) continue;  // a cheaper entry of the cell came later
    const uint32_t node = top.cell;
    ++expansions_;
    if (node == goal) {
      pathEnd_ = static_cast<int32_t>(node);
      return true;
    }
    int32_t x, y;
    cellOf(node, x, y);
    const float g = top.g;

    auto visit = [&](uint8_t step) {
      const int32_t nx = x + stepX[step], ny = y + stepY[step];
      if (nx < 0 || nx >= width || ny < 0 || ny >= height) return;
      const uint32_t cell = stateIndex(nx, ny);
      const CellCost& c = cells[cell];
      if (c.cost < 0) return;
      const bool diagonal = stepX[step] != 0 && stepY[step] != 0;
      const float g2 = diagonal ? g + c.cost * diagonalStep : g + c.cost;
      if (!(c.g > g2)) return;
      const float h = static_cast<float>(std::abs(goalX - nx) + std::abs(goalY - ny));
      openPush(cell, g2, g2 + weight * (h - g2), step);
    };

    if (params_.diagonalMoves) {
      for (uint8_t step = 0; step < 8; ++step) visit(step);
    } else {
      visit(1);
      visit(3);
      visit(4);
      visit(6);
    }
  }
  return false;
}

}  // namespace vxl
