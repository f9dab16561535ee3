// Draws the demo's glyph art: 182 glyph frames of 13 x 14 pixels, 14 columns
// by 13 rows, written as an RGBA PNG. Each glyph is a few strokes between the
// points of a small grid, in bright green with a dim green glow, on a fully
// transparent black background. The strokes come from a fixed seed, so every
// run writes the same picture.
//
//   make_matrix_png OUTPUT.png

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kFrameWidth = 13;
constexpr int kFrameHeight = 14;
constexpr int kColumns = 14;
constexpr int kRows = 13;
constexpr int kWidth = kFrameWidth * kColumns;
constexpr int kHeight = kFrameHeight * kRows;

struct Rgba {
  uint8_t r, g, b, a;
};
constexpr Rgba kStroke = {150, 255, 160, 255};
constexpr Rgba kGlow = {0, 150, 50, 255};

// Stroke end points: a grid of 3 x 4 points inside the frame.
constexpr int kGridX[3] = {2, 6, 10};
constexpr int kGridY[4] = {2, 5, 8, 11};

class Picture {
 public:
  Picture() : pixels_(kWidth * kHeight, Rgba{0, 0, 0, 0}) {}

  void put(int x, int y, Rgba colour, bool onlyIfEmpty) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    Rgba& p = pixels_[y * kWidth + x];
    if (onlyIfEmpty && p.a != 0) return;
    p = colour;
  }

  // A one-pixel line inside frame (fx, fy), clipped to the frame, with a
  // glow on its free neighbours.
  void line(int fx, int fy, int x0, int y0, int x1, int y1) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    std::vector<std::array<int, 2>> points;
    for (;;) {
      points.push_back({x0, y0});
      if (x0 == x1 && y0 == y1) break;
      int e2 = 2 * error;
      if (e2 >= dy) { error += dy; x0 += sx; }
      if (e2 <= dx) { error += dx; y0 += sy; }
    }
    for (auto [x, y] : points) plot(fx, fy, x, y, kStroke, false);
    for (auto [x, y] : points)
      for (auto [ox, oy] : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        plot(fx, fy, x + ox, y + oy, kGlow, true);
  }

  const uint8_t* row(int y) const { return &pixels_[y * kWidth].r; }

 private:
  void plot(int fx, int fy, int x, int y, Rgba colour, bool onlyIfEmpty) {
    if (x < 0 || y < 0 || x >= kFrameWidth || y >= kFrameHeight) return;
    put(fx * kFrameWidth + x, fy * kFrameHeight + y, colour, onlyIfEmpty);
  }
  std::vector<Rgba> pixels_;
};

// A small fixed generator, so that the art never depends on the C library.
class Strokes {
 public:
  uint32_t next(uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 16) % n;
  }

 private:
  uint32_t state_ = 0x5EED1234u;
};

void drawGlyph(Picture& picture, Strokes& strokes, int fx, int fy) {
  // A vertical spine on one side or in the middle gives the glyphs a common
  // look; three to five strokes between neighbouring grid points do the rest.
  int spine = static_cast<int>(strokes.next(3));
  int top = static_cast<int>(strokes.next(2)), bottom = 2 + static_cast<int>(strokes.next(2));
  picture.line(fx, fy, kGridX[spine], kGridY[top], kGridX[spine], kGridY[bottom]);
  int count = 3 + static_cast<int>(strokes.next(3));
  for (int s = 0; s < count; ++s) {
    int gx = static_cast<int>(strokes.next(3)), gy = static_cast<int>(strokes.next(4));
    static constexpr int kSteps[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}};
    const int* step = kSteps[strokes.next(7)];
    // A stroke that would leave the grid turns back on the axis it left by.
    int hx = gx + step[0], hy = gy + step[1];
    if (hx < 0 || hx > 2) hx = gx - step[0];
    if (hy < 0 || hy > 3) hy = gy - step[1];
    picture.line(fx, fy, kGridX[gx], kGridY[gy], kGridX[hx], kGridY[hy]);
  }
}

bool writePng(const char* path, const Picture& picture) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) png_write_row(png, picture.row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_matrix_png OUTPUT.png\n");
    return 2;
  }
  Picture picture;
  Strokes strokes;
  for (int fy = 0; fy < kRows; ++fy)
    for (int fx = 0; fx < kColumns; ++fx) drawGlyph(picture, strokes, fx, fy);
  if (!writePng(argv[1], picture)) {
    std::fprintf(stderr, "make_matrix_png: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
