#pragma once
// The grid planner behind the path command: an abstract Planner holding the
// search state over one grid, and its A* search. A planner lives for one
// command: initialise, reset (which places the start), search, read the path.
//
// Expansion order: the open node with the lowest f comes first; among equal
// f values the node that entered the open list first. A node whose cost from
// the start improves re-enters the open list as a newcomer, also when it had
// already been expanded.
//
// The open list is a binary heap ordered by (f, entry sequence). An improved
// node is pushed again and its older entry is skipped when it surfaces, which
// keeps the order of the live entries without searching the list. Cell costs
// and states are kept in 8 x 8 tiles, so that the rows above and below a
// cell lie close to it in memory.

#include <cstdint>
#include <vector>

#include "platform/large_block.h"

namespace vxl {

struct PlannerParams {
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t goalX = 0;
  int32_t goalY = 0;
  bool diagonalCost = true;    // a diagonal step costs 1.4142137 x the cell cost (else 1 x)
  bool diagonalMoves = false;  // the four diagonal neighbours are visited too
  float weight = 0;            // 0: by cost from the start, 1: by distance to the goal
  int32_t width = 0;
  int32_t height = 0;
  const double* cells = nullptr;  // cell (x, y) at y x width + x; <= 0 or NaN is blocked
};

class Planner {
 public:
  Planner() = default;
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;
  virtual ~Planner() = default;

  // Fails when the start or the goal lies outside the grid, when they are
  // the same cell, when no cell is passable, or when the search state cannot
  // be allocated. The weight is clamped to 0..1 (NaN reads as 0). The cells
  // are read here once, into the planner's own cost map.
  bool initialise(const PlannerParams& params);

  // Whether the last initialise failed for want of memory.
  bool outOfMemory() const { return outOfMemory_; }

  // Forgets any search: empty open list, no expanded cell, no path.
  virtual void reset();
  // Runs until the goal is expanded (true) or the open list runs empty.
  virtual bool search() = 0;
  // Forgets the search's nodes; the planner is ready for another start.
  virtual void release();

  // Cells of the path found by the last search, start and goal included; 0
  // when it found none.
  int32_t pathLength() const;
  // Writes the path's cells from the start to the goal.
  void pathCells(int32_t* xs, int32_t* ys) const;
  // Nodes taken from the open list by the searches since the last reset.
  int64_t expansions() const { return expansions_; }

  // The cost of entering cell (x, y), in (1, 2]; negative when it is blocked.
  float cellCost(int32_t x, int32_t y) const { return cells_[stateIndex(x, y)].cost; }

 protected:
  // Steps name the neighbour through which a cell was reached last, by its
  // index in the neighbour order; the start has none.
  static constexpr uint8_t noStep = 8;

  // A cell that has not been reached has g = infinity, so that one test
  // covers the cells never reached, those waiting in the open list and those
  // already expanded: each is (re)entered exactly when the new way is
  // cheaper.
  struct CellCost {
    float cost;  // of entering the cell; -1 for a wall
    float g;     // lowest cost from the start found so far
  };
  // The key (f's order-preserving bits above the entry sequence) is read as
  // one 64-bit number from the first two words. Each cheaper way to a cell
  // pushes a new entry; only the entry holding the cell's current g is live,
  // and it is taken at most once.
  struct OpenEntry {
    uint32_t sequence;
    uint32_t order;
    uint32_t cell;  // state index
    float g;
    uint64_t key() const { return uint64_t{order} << 32 | sequence; }
  };

  // Zero-filled storage of one array of cell states.
  template <typename T>
  class CellArray {
   public:
    CellArray() = default;
    CellArray(const CellArray&) = delete;
    CellArray& operator=(const CellArray&) = delete;
    ~CellArray() { release(); }
    bool allocate(size_t count) {
      release();
      data_ = static_cast<T*>(platform::allocateLargeBlock(count * sizeof(T)));
      if (data_) bytes_ = count * sizeof(T);
      return data_ != nullptr;
    }
    void release() {
      platform::freeLargeBlock(data_, bytes_);
      data_ = nullptr;
      bytes_ = 0;
    }
    T* get() const { return data_; }
    T& operator[](size_t i) const { return data_[i]; }

   private:
    T* data_ = nullptr;
    size_t bytes_ = 0;
  };

  static constexpr int32_t tileBits = 3;  // tiles of 8 x 8 cells
  uint32_t stateIndex(int32_t x, int32_t y) const {
    const uint32_t tile = uint32_t(y >> tileBits) * tilesPerRow_ + uint32_t(x >> tileBits);
    return (tile << (2 * tileBits)) | uint32_t((y & 7) << tileBits) | uint32_t(x & 7);
  }
  void cellOf(uint32_t index, int32_t& x, int32_t& y) const {
    const uint32_t tile = index >> (2 * tileBits);
    x = int32_t((tile % tilesPerRow_) << tileBits | (index & 7));
    y = int32_t((tile / tilesPerRow_) << tileBits | ((index >> tileBits) & 7));
  }
  bool isLive(const OpenEntry& entry) const { return cells_[entry.cell].g == entry.g; }

  static uint32_t orderBits(float f);
  void openPush(uint32_t cell, float g, float f, uint8_t step);
  void openPopTop();
  uint32_t nextSequence();
  void renumberOpenList();

  PlannerParams params_;
  bool initialised_ = false;
  bool cellsUsed_ = false;  // some cell has been reached
  bool outOfMemory_ = false;
  uint32_t tilesPerRow_ = 0;
  size_t stateCount_ = 0;
  CellArray<CellCost> cells_;
  CellArray<uint8_t> steps_;  // written when a cell is reached, read only for the path
  std::vector<OpenEntry> open_;
  uint32_t sequence_ = 0;
  uint32_t sequenceLimit_ = UINT32_MAX;
  int64_t expansions_ = 0;
  int32_t pathEnd_ = -1;  // state index of the goal after a successful search

  friend class PlannerTestAccess;
};

class AStarPlanner : public Planner {
 public:
  // Clears the search and places the start in the open list with cost 0. A
  // start on a blocked cell still starts.
  void reset() override;
  bool search() override;
};

}  // namespace vxl
