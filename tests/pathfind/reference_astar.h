/*
 * Callers run initialise, then start, then search, and then read path and expansions; neither
 * start nor search resets pathEnd or expansions. initialise turns the cells into float step costs
 * and sizes the node pool and the open list to the cell count. search pops the back of the open
 * deque, visits neighbours in a fixed offset order, and moves nodes between the open deque and the
 * closed hash table, which share the Node objects taken from the pool. The parent links of those
 * nodes form the path that path reads back.
 */
#pragma once
// A line-by-line model of the grid A* as first designed: nodes allocated one
// by one from a pool, the closed set hashed by the low bits of x and y, and
// the open list a ring buffer kept sorted by f (descending, the lowest at the
// back) with a linear copy per insertion and a linear search for a cell. It
// is slow on large grids and serves as the oracle the runtime's planner must
// agree with, path for path and expansion for expansion.
//
// Like the runtime, it works the costs out in double and reads NaN cells as
// walls and infinite ones as the largest finite value.

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vxl::reference {

struct Node {
  Node* parent;
  int32_t x;
  int32_t y;
  float f;
  float g;
  // Links the nodes in one closed-set bucket.
  Node* nextInBucket;
};

class NodeFactory {
 public:
  virtual ~NodeFactory() { freeAll(); }
  // Allocates n nodes up front; search makes at most one node per cell, since it reuses any open
  // or closed node for that cell, so n is enough.
  void reset(int32_t n) {
    freeAll();
    capacity_ = n;
    nodes_ = new Node*[n];
    for (int32_t i = 0; i < n; ++i) nodes_[i] = new Node{};
    nextFree_ = 0;
  }
  // Returns null once every node is handed out.
  Node* take() { return nextFree_ < capacity_ ? nodes_[nextFree_++] : nullptr; }
  void giveBack() { --nextFree_; }

 private:
  void freeAll() {
    for (int32_t i = 0; i < capacity_; ++i) delete nodes_[i];
    delete[] nodes_;
    nodes_ = nullptr;
    capacity_ = 0;
  }
  int32_t capacity_ = 0;
  Node** nodes_ = nullptr;
  int32_t nextFree_ = 0;
};

class NodeHashTable {
 public:
  virtual ~NodeHashTable() { delete[] buckets_; }
  void reset(int32_t b) {
    // Rounds down to an even count of at most 24 so x and y get equal halves; reset(8) gives 256
    // buckets.
    bits_ = std::min(b, 24) & ~1;
    delete[] buckets_;
    buckets_ = new Node*[size_t{1} << bits_]();
  }
  // The duplicate check is by pointer, not by coordinates.
  bool insert(Node* node) {
    Node*& head = buckets_[index(node->x, node->y)];
    for (Node* n = head; n; n = n->nextInBucket)
      if (n == node) return false;
    node->nextInBucket = head;
    head = node;
    return true;
  }
  // Remembers the link that points at the hit so eraseFound can unlink it; eraseFound holds only
  // right after a successful find.
  Node* find(int32_t x, int32_t y) {
    for (Node** link = &buckets_[index(x, y)]; *link; link = &(*link)->nextInBucket)
      if ((*link)->x == x && (*link)->y == y) {
        found_ = link;
        return *link;
      }
    return nullptr;
  }
  void eraseFound() { *found_ = (*found_)->nextInBucket; }
  void clear() { std::fill(buckets_, buckets_ + (size_t{1} << bits_), nullptr); }

 private:
  size_t index(int32_t x, int32_t y) const {
    // With 8 bits, s = 4 and m = 15, so (17, 3) lands in bucket 1 | 3 << 4 = 49.
    int32_t s = bits_ / 2, m = (1 << s) - 1;
    return size_t((x & m) | ((y & m) << s));
  }
  Node** buckets_ = nullptr;
  int32_t bits_ = 0;
  Node** found_ = nullptr;
};

// A bounded ring buffer: head_ is the first element and tail_ one past the last, and empty_ tells
// empty from full when the two are equal.
template <typename T>
class FixedDeque {
 public:
  virtual ~FixedDeque() {
    delete[] buffer_;
    delete[] scratch_;
  }
  void reset(int32_t capacity) {
    delete[] buffer_;
    delete[] scratch_;
    buffer_ = new T[capacity];
    scratch_ = new T[capacity];
    capacity_ = capacity;
    clear();
  }
  void clear() {
    head_ = tail_ = 0;
    empty_ = true;
  }
  bool empty() const { return empty_; }
  bool full() const { return head_ == tail_ && !empty_; }
  int32_t size() const {
    if (empty_) return 0;
    return head_ < tail_ ? tail_ - head_ : capacity_ + tail_ - head_;
  }
  bool pushBack(T p) {
    if (full()) return false;
    buffer_[tail_] = p;
    tail_ = (tail_ + 1) % capacity_;
    empty_ = false;
    return true;
  }
  bool pushFront(T p) {
    if (full()) return false;
    head_ = head_ == 0 ? capacity_ - 1 : head_ - 1;
    buffer_[head_] = p;
    empty_ = false;
    return true;
  }
  bool popBack() {
    if (empty_) return false;
    tail_ = tail_ == 0 ? capacity_ - 1 : tail_ - 1;
    empty_ = head_ == tail_;
    return true;
  }
  bool popFront() {
    if (empty_) return false;
    head_ = (head_ + 1) % capacity_;
    empty_ = head_ == tail_;
    return true;
  }
  // Needs a non-empty deque.
  T back() const { return buffer_[tail_ == 0 ? capacity_ - 1 : tail_ - 1]; }
  T at(int32_t i) const { return buffer_[(head_ + i) % capacity_]; }
  bool insert(int32_t i, T p) {
    int32_t n = size();
    if (i == n) return pushBack(p);
    if (i == 0) return pushFront(p);
    if (full() || i > n) return false;
    // A middle insert copies all n + 1 elements into scratch in order and swaps buffers, so the
    // contents start at index 0.
    for (int32_t k = 0, out = 0; k <= n; ++k) scratch_[k] = k == i ? p : at(out++);
    std::swap(buffer_, scratch_);
    head_ = 0;
    // Wraps to 0 when the insert fills the buffer, which then reads as full because empty_ is
    // false.
    tail_ = (n + 1) % capacity_;
    empty_ = false;
    return true;
  }
  bool erase(int32_t i) {
    int32_t n = size();
    if (empty_ || i >= n) return false;
    if (i == n - 1) return popBack();
    if (i == 0) return popFront();
    // Copies the n - 1 survivors; i lies between 1 and n - 2 here, so at least two elements
    // remain.
    for (int32_t k = 0, out = 0; k < n; ++k)
      if (k != i) scratch_[out++] = at(k);
    std::swap(buffer_, scratch_);
    head_ = 0;
    tail_ = n - 1;
    empty_ = tail_ == 0;
    return true;
  }

 private:
  T* buffer_ = nullptr;
  T* scratch_ = nullptr;
  int32_t capacity_ = 0;
  int32_t head_ = 0;
  int32_t tail_ = 0;
  bool empty_ = true;
};

struct Params {
  int32_t startX, startY, goalX, goalY;
  bool diagonalCost = true;
  bool diagonalMoves = false;
  float weight = 0;
  int32_t width, height;
  const double* cells;
};

class AStar {
 public:
  bool initialise(const Params& p) {
    auto inside = [&](int32_t x, int32_t y) { return x >= 0 && x < p.width && y >= 0 && y < p.height; };
    // Start or goal off the grid, start equal to goal, or no walkable cell all refuse the search.
    if (!inside(p.startX, p.startY) || !inside(p.goalX, p.goalY)) return false;
    if (p.startX == p.goalX && p.startY == p.goalY) return false;
    int32_t n = p.width * p.height;
    costs_.assign(n, -1.0f);
    double largest = 0;
    for (int32_t i = 0; i < n; ++i)
      if (p.cells[i] > 0) largest = std::max(largest, std::min(p.cells[i], DBL_MAX));
    if (!(largest > 0)) return false;
    for (int32_t i = 0; i < n; ++i)
      if (p.cells[i] > 0) costs_[i] = static_cast<float>(std::min(p.cells[i], DBL_MAX) / largest + 1.0);
    pool_.reset(n);
    // The open list holds at most one entry per cell, so n slots suffice.
    open_.reset(n);
    closed_.reset(8);
    params_ = p;
    params_.weight = std::clamp(p.weight, 0.0f, 1.0f);
    return true;
  }

  void start() {
    Node* node = pool_.take();
    *node = {nullptr, params_.startX, params_.startY, 0.0f, 0.0f, nullptr};
    open_.pushBack(node);
  }

  bool search() {
    const int32_t gx = params_.goalX, gy = params_.goalY;
    // k multiplies the entered cell's cost on a diagonal step.
    const float k = params_.diagonalCost ? 1.4142137f : 1.0f;
    while (!open_.empty()) {
      // The back holds the lowest f and, among equal f, the node entered earliest.
      Node* n = open_.back();
      open_.popBack();
      ++expansions;
      // The goal is tested when popped, not when generated, so its pop counts as an expansion.
      if (n->x == gx && n->y == gy) {
        closed_.insert(n);
        pathEnd = n;
        return true;
      }
      static const int32_t offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                            {-1, 0},  {-1, 1}, {0, 1},  {1, 1}};
      for (const auto& d : offsets) {
        bool diagonal = d[0] != 0 && d[1] != 0;
        if (diagonal && !params_.diagonalMoves) continue;
        int32_t x = n->x + d[0], y = n->y + d[1];
        if (x < 0 || x >= params_.width || y < 0 || y >= params_.height) continue;
        float c = costs_[y * params_.width + x];
        // Walls are stored as exactly -1, so this comparison is exact.
        if (c == -1.0f) continue;
        float g = diagonal ? n->g + c * k : n->g + c;
        // Manhattan distance, even when diagonal moves are allowed.
        float h = static_cast<float>(std::abs(gx - x) + std::abs(gy - y));
        // This is (1 - w) g + w h: w of 0 orders by g, 0.5 by (g + h) / 2, and 1 by h alone.
        float f = g + params_.weight * (h - g);
        if (Node* m = closed_.find(x, y)) {
          // A cheaper way into a closed cell reopens it with the new parent.
          if (m->g > g) {
            closed_.eraseFound();
            m->parent = n;
            m->g = g;
            m->f = f;
            insertOpen(m);
          }
          continue;
        }
        // Scans the open list from the back for a node of this cell.
        int32_t i = open_.size() - 1;
        while (i >= 0 && !(open_.at(i)->x == x && open_.at(i)->y == y)) --i;
        if (i >= 0) {
          Node* m = open_.at(i);
          if (m->g > g) {
            open_.erase(i);
            m->parent = n;
            m->g = g;
            m->f = f;
            insertOpen(m);
          }
          continue;
        }
        Node* m = pool_.take();
        *m = {n, x, y, f, g, nullptr};
        insertOpen(m);
      }
      // A node is closed only after its neighbours are handled; no neighbour is the node itself.
      closed_.insert(n);
    }
    return false;
  }

  // The path from the start to the goal as (x, y) pairs; empty without one.
  std::vector<std::pair<int32_t, int32_t>> path() const {
    std::vector<std::pair<int32_t, int32_t>> cells;
    // pathEnd is set only on success, so a failed search gives an empty path.
    for (Node* n = pathEnd; n; n = n->parent) cells.emplace_back(n->x, n->y);
    std::reverse(cells.begin(), cells.end());
    return cells;
  }

  Node* pathEnd = nullptr;
  int64_t expansions = 0;

 private:
  // Binary search for the first entry whose f is at most p's. Inserting there puts p in front of
  // equal-f entries, so they pop before it: with f values 5, 3, 3, 1, a new 3 goes at index 1.
  void insertOpen(Node* p) {
    int32_t lo = 0, hi = open_.size();
    while (lo < hi) {
      int32_t mid = (lo + hi) / 2;
      if (open_.at(mid)->f <= p->f)
        hi = mid;
      else
        lo = mid + 1;
    }
    open_.insert(lo, p);
  }

  Params params_{};
  std::vector<float> costs_;
  NodeFactory pool_;
  FixedDeque<Node*> open_;
  NodeHashTable closed_;
};

}  // namespace vxl::reference
