#include "pathfind/planner.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

namespace vxl {

namespace {

constexpr float diagonalFactor = 1.4142137f;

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
  // counts as the largest finite one, and NaN is blocked like 0.
  double largest = 0;
  const int64_t count = int64_t{w} * h;
  for (int64_t i = 0; i < count; ++i) largest = std::max(largest, std::min(params.cells[i], DBL_MAX));
  if (!(largest > 0)) return false;

  params_ = params;
  params_.weight = std::isnan(params.weight) ? 0.0f : std::clamp(params.weight, 0.0f, 1.0f);
  maxValue_ = largest;
  if (!allocateStates()) return false;
  statesUsed_ = false;
  open_.clear();
  sequence_ = 0;
  pathEnd_ = -1;
  expansions_ = 0;
  initialised_ = true;
  return true;
}

bool Planner::allocateStates() {
  states_.reset();
  const size_t count = size_t(params_.width) * size_t(params_.height);
  states_.reset(static_cast<CellState*>(std::calloc(count, sizeof(CellState))));
  outOfMemory_ = states_ == nullptr;
  return !outOfMemory_;
}

float Planner::cellCost(int64_t cell) const {
  double value = params_.cells[cell];
  if (!(value > 0)) return -1;
  return static_cast<float>(std::min(value, DBL_MAX) / maxValue_ + 1.0);
}

void Planner::reset() {
  release();
  expansions_ = 0;
}

void Planner::release() {
  if (initialised_ && statesUsed_ && !allocateStates()) initialised_ = false;
  statesUsed_ = false;
  open_.clear();
  sequence_ = 0;
  pathEnd_ = -1;
}

int32_t Planner::pathLength() const {
  if (pathEnd_ < 0) return 0;
  int32_t n = 0;
  for (int32_t cell = pathEnd_; cell >= 0; cell = states_[cell].parent) ++n;
  return n;
}

void Planner::pathCells(int32_t* xs, int32_t* ys) const {
  int32_t i = pathLength();
  for (int32_t cell = pathEnd_; cell >= 0; cell = states_[cell].parent) {
    --i;
    xs[i] = cell % params_.width;
    ys[i] = cell / params_.width;
  }
}

uint64_t Planner::orderKey(float f, uint32_t sequence) {
  // Bits of a float ordered like the float: negatives flipped entirely,
  // positives with the sign bit set. -0 becomes +0 first, since they compare
  // equal.
  uint32_t bits = std::bit_cast<uint32_t>(f + 0.0f);
  bits ^= (bits >> 31) ? 0xFFFFFFFFu : 0x80000000u;
  return (uint64_t{bits} << 32) | sequence;
}

uint64_t Planner::nextSequence() {
  if (sequence_ >= sequenceLimit_) renumberOpenList();
  return sequence_++;
}

// Sequences live in 32 bits of the key: before they run out, the waiting
// entries are numbered afresh in their order, which keeps every comparison.
void Planner::renumberOpenList() {
  std::sort(open_.begin(), open_.end(), [](const OpenEntry& a, const OpenEntry& b) { return a.key < b.key; });
  for (uint32_t i = 0; i < open_.size(); ++i) {
    open_[i].key = (open_[i].key & ~uint64_t{UINT32_MAX}) | i;
    states_[open_[i].cell].slot = i + 2;  // a sorted array is a heap
  }
  sequence_ = open_.size();
}

void Planner::siftUp(uint32_t position, OpenEntry entry) {
  CellState* states = states_.get();
  while (position > 0) {
    uint32_t parent = (position - 1) / 2;
    if (open_[parent].key <= entry.key) break;
    open_[position] = open_[parent];
    states[open_[position].cell].slot = position + 2;
    position = parent;
  }
  open_[position] = entry;
  states[entry.cell].slot = position + 2;
}

void Planner::siftDown(uint32_t position, OpenEntry entry) {
  CellState* states = states_.get();
  const uint32_t size = static_cast<uint32_t>(open_.size());
  OpenEntry* heap = open_.data();
  for (;;) {
    uint32_t child = 2 * position + 1;
    if (child >= size) break;
    if (child + 1 < size && heap[child + 1].key < heap[child].key) ++child;
    if (heap[child].key >= entry.key) break;
    heap[position] = heap[child];
    states[heap[position].cell].slot = position + 2;
    position = child;
  }
  heap[position] = entry;
  states[entry.cell].slot = position + 2;
}

void Planner::openPush(uint32_t cell, float f) {
  statesUsed_ = true;
  OpenEntry entry{orderKey(f, static_cast<uint32_t>(nextSequence())), cell};
  open_.push_back(entry);
  siftUp(static_cast<uint32_t>(open_.size() - 1), entry);
}

uint32_t Planner::openPop() {
  uint32_t top = open_.front().cell;
  OpenEntry last = open_.back();
  open_.pop_back();
  if (!open_.empty()) siftDown(0, last);
  return top;
}

// The entry leaves its place and comes back as the newest of its f.
void Planner::openChange(uint32_t cell, float f) {
  const uint32_t sequence = static_cast<uint32_t>(nextSequence());  // may move the entries
  const uint32_t position = states_[cell].slot - 2;
  OpenEntry entry = open_[position];
  entry.key = orderKey(f, sequence);
  if (position > 0 && open_[(position - 1) / 2].key > entry.key)
    siftUp(position, entry);
  else
    siftDown(position, entry);
}

void AStarPlanner::reset() {
  Planner::reset();
  if (!initialised_) return;
  uint32_t start = static_cast<uint32_t>(params_.startY * params_.width + params_.startX);
  states_[start] = {0.0f, -1, unseen};
  openPush(start, 0.0f);
}

bool AStarPlanner::search() {
  if (!initialised_) return false;
  const int32_t width = params_.width, height = params_.height;
  const int32_t goalX = params_.goalX, goalY = params_.goalY;
  const uint32_t goal = static_cast<uint32_t>(goalY * width + goalX);
  // Only passable cells enter the open list, so a blocked goal is never reached.
  if (cellCost(goal) < 0) return false;
  const float weight = params_.weight;
  const float diagonalStep = params_.diagonalCost ? diagonalFactor : 1.0f;
  CellState* states = states_.get();

  while (!open_.empty()) {
    const uint32_t node = openPop();
    ++expansions_;
    states[node].slot = closed;
    if (node == goal) {
      pathEnd_ = static_cast<int32_t>(node);
      return true;
    }
    const int32_t x = static_cast<int32_t>(node) % width, y = static_cast<int32_t>(node) / width;
    const float g = states[node].g;

    auto visit = [&](int32_t nx, int32_t ny, bool diagonal) {
      if (nx < 0 || nx >= width || ny < 0 || ny >= height) return;
      const uint32_t cell = static_cast<uint32_t>(ny * width + nx);
      const float cost = cellCost(cell);
      if (cost < 0) return;
      const float g2 = diagonal ? g + cost * diagonalStep : g + cost;
      const float h = static_cast<float>(std::abs(goalX - nx) + std::abs(goalY - ny));
      const float f = g2 + weight * (h - g2);
      CellState& s = states[cell];
      if (s.slot == unseen || s.slot == closed) {
        if (s.slot == closed && !(s.g > g2)) return;
        s = {g2, static_cast<int32_t>(node), unseen};
        openPush(cell, f);
      } else if (s.g > g2) {
        s.g = g2;
        s.parent = static_cast<int32_t>(node);
        openChange(cell, f);
      }
    };

    if (params_.diagonalMoves) {
      visit(x - 1, y - 1, true);
      visit(x, y - 1, false);
      visit(x + 1, y - 1, true);
      visit(x + 1, y, false);
      visit(x - 1, y, false);
      visit(x - 1, y + 1, true);
      visit(x, y + 1, false);
      visit(x + 1, y + 1, true);
    } else {
      visit(x, y - 1, false);
      visit(x + 1, y, false);
      visit(x - 1, y, false);
      visit(x, y + 1, false);
    }
  }
  return false;
}

}  // namespace vxl
