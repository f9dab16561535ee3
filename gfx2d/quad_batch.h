#pragma once
// Consecutive textured quads drawn in the same GL state, gathered into one
// client-side vertex array and drawn by one call. Whatever changes that
// state draws the batch first (the state cache does so for the state it
// keeps); so do pixel reads, other drawing and presenting.
//
// Quads keep the primitive they would have been drawn as on their own:
// GL_QUADS, or four-vertex triangle fans (drawn with one multi-draw call),
// so that every quad is cut into the same triangles and lands on the same
// pixels as when drawn alone.

#include <GL/gl.h>

#include <cstdint>
#include <memory>

namespace vxl {

// 16 bytes: a frame of 2,000 quads stays below the C library's 128 KiB
// threshold for mapping and trimming memory, which the driver's copy of the
// array would otherwise cross every frame.
struct BatchVertex {
  float x, y, s, t;
};

class QuadBatch {
 public:
  enum class Shape : uint8_t { quads, fans };
  static constexpr int32_t maxQuads = 16384;  // drawn in pieces of this size

  void add(Shape shape, const BatchVertex (&corners)[4]) {
    if (!batching_) {
      drawAlone(shape, corners);
      return;
    }
    if (shape != shape_) {
      flush();
      shape_ = shape;
    }
    if (quads_ == capacity_) makeRoom();
    BatchVertex* out = &vertices_[static_cast<size_t>(quads_) * 4];
    out[0] = corners[0];
    out[1] = corners[1];
    out[2] = corners[2];
    out[3] = corners[3];
    ++quads_;
  }

  // Draws what is batched (needs the GL context).
  void flush() {
    if (quads_ != 0) draw();
  }
  // Drops what is batched without drawing (the context is gone).
  void discard() { quads_ = 0; }
  bool empty() const { return quads_ == 0; }

  // Off, every quad is drawn at once in immediate mode, as by glBegin/glEnd
  // (the reference batched drawing is compared with).
  void setBatching(bool on);
  bool batching() const { return batching_; }

 private:
  void draw();
  void makeRoom();  // grows the storage, or draws the batch once it is full
  static void drawAlone(Shape shape, const BatchVertex (&corners)[4]);

  std::unique_ptr<BatchVertex[]> vertices_;
  int32_t quads_ = 0;
  int32_t capacity_ = 0;  // in quads
  Shape shape_ = Shape::quads;
  bool batching_ = true;
};

// The batch of the one GL context.
extern QuadBatch quadBatch;

}  // namespace vxl
