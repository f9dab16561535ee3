/*
 * Copies a window's visible pixels from the X server into an RGBA buffer, splitting each
 * true-colour pixel by the image's red, green and blue masks.
 */
#include "gfx2d/window_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vxl::test {

namespace {

// The 8-bit channel under `mask` of a true-colour pixel.
uint8_t channel(unsigned long pixel, unsigned long mask) {
  // A zero mask would make the shift search below never end.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  return static_cast<uint8_t>((pixel & mask) >> shift);
}

}  // namespace

bool captureWindow(unsigned long window, int w, int h, std::vector<uint8_t>& rgba) {
  // Sized and zeroed first, so callers get all-zero pixels when reading fails.
  rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XImage* image = XGetImage(display, static_cast<Window>(window), 0, 0, w, h, AllPlanes, ZPixmap);
  if (image != nullptr) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        uint8_t* out = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        out[0] = channel(p, image->red_mask);
        out[1] = channel(p, image->green_mask);
        out[2] = channel(p, image->blue_mask);
        out[3] = 255;
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return image != nullptr;
}

}  // namespace vxl::test
