#include "platform/window_icon.h"

#include <SDL.h>


namespace vxl::platform {

SDL_Surface* createWindowIcon() {
  constexpr int size = 32;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return nullptr;
  auto put = [&](int x, int y, Uint8 r, Uint8 g, Uint8 b) {
    if (x < 0 || y < 0 || x >= size || y >= size) return;
    Uint8* p = static_cast<Uint8*>(icon->pixels) + y * icon->pitch + x * 4;
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) put(x, y, 0, 0, 0);
  // Glyph trails: every third column has a fading run of cells.
  for (int column = 1; column < size; column += 4) {
    int head = (column * 7) % size;
    for (int k = 0; k < 10; ++k) {
      Uint8 level = static_cast<Uint8>(150 - k * 14);
      int y = head - k * 2;
      if (y >= 0) put(column, y, 0, level, 0);
    }
  }
  // The "V": two strokes three pixels wide meeting at the bottom centre.
  for (int y = 4; y < 28; ++y) {
    int offset = (y - 4) * 12 / 24;
    for (int w = 0; w < 3; ++w) {
      put(4 + offset + w, y, 120, 255, 120);
      put(27 - offset - w, y, 120, 255, 120);
    }
  }
  return icon;
}

}  // namespace vxl::platform
