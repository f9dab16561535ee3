#pragma once
// The grid planner behind the path command: an abstract Planner holding the
// search state over one grid, and its A* search. A planner lives for one
// command: initialise, reset (which places the start), search, read the path.
//
// Expansion order: the open node with the lowest f comes first; among equal
// f values the node that entered the open list first. A node whose cost from
// the start improves re-enters the open list as a newcomer, also when it had
// already been expanded. The open list is a binary heap ordered by
// (f, entry sequence) with each cell's heap position kept beside its state,
// so that neither a cell's node nor its place in the open list is searched.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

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
  const double* cells = nullptr;  // cell (x, y) at y x width + x; <= 0 is blocked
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
  // are read during the search, not copied: they must stay alive and
  // unchanged until it ends.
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

  // The cost of entering a cell, in (1, 2]; negative when it is blocked.
  float cellCost(int64_t cell) const;

 protected:
  static constexpr uint32_t unseen = 0;
  static constexpr uint32_t closed = 1;  // any larger slot is 2 + heap position

  struct CellState {
    float g;         // cost from the start
    int32_t parent;  // cell index, -1 for the start
    uint32_t slot;
  };
  struct OpenEntry {
    uint64_t key;  // f's order-preserving bits above the entry sequence
    uint32_t cell;
  };

  // Search state of every cell, zero-filled on demand by the system so that
  // a short search on a large grid touches only the pages it visits.
  struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
  };
  bool allocateStates();

  static uint64_t orderKey(float f, uint32_t sequence);
  void openPush(uint32_t cell, float f);
  uint32_t openPop();
  void openChange(uint32_t cell, float f);
  void siftUp(uint32_t position, OpenEntry entry);
  void siftDown(uint32_t position, OpenEntry entry);
  uint64_t nextSequence();
  void renumberOpenList();

  PlannerParams params_;
  double maxValue_ = 0;
  bool initialised_ = false;
  bool statesUsed_ = false;
  bool outOfMemory_ = false;  // some cell's state has left its zero start
  std::unique_ptr<CellState[], FreeDeleter> states_;
  std::vector<OpenEntry> open_;
  uint64_t sequence_ = 0;
  uint64_t sequenceLimit_ = UINT32_MAX;
  int64_t expansions_ = 0;
  int32_t pathEnd_ = -1;  // the goal cell after a successful search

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
