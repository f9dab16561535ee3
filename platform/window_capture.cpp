/*
 * Reads a window's pixels back from the X server with XGetImage and converts them to bottom-up BGR
 * bytes. During the request a temporary X error handler sets the file-level captureFailed flag, so
 * a refused request gives false and the default handler never runs. maskShape turns each colour
 * mask of the image into a shift and a width. channel then scales a field of that width to 8 bits.
 */
#include "platform/window_capture.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vxl::platform {

namespace {

// Set by noteError during a capture and reset just before each one.
bool captureFailed = false;

int noteError(Display*, XErrorEvent*) {
  captureFailed = true;
  return 0;
}

// The position of the lowest set bit and the width of the mask.
void maskShape(unsigned long mask, int& shift, int& bits) {
  // A zero mask leaves both at 0, which readWindowPixels rejects; e.g. 0xFF00 gives shift 8 and
  // bits 8.
  shift = bits = 0;
  if (mask == 0) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
}

uint8_t channel(unsigned long pixel, int shift, int bits) {
  if (bits == 0) return 0;
  const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
  // Wider fields keep their top 8 bits; narrower ones scale to 0..255, e.g. a 5-bit 31 gives 255
  // and 16 gives 16*255/31 = 131.
  return static_cast<uint8_t>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}

}  // namespace

bool readWindowPixels(void* window, int width, int height, std::vector<uint8_t>& bgr) {
  if (!window || width <= 0 || height <= 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const Window x11Window = info.info.x11.window;

  // A window that is not viewable makes the server answer with an error,
  // which must not end the program.
  XSync(display, False);
  // The first XSync sends earlier requests so their errors do not reach this handler; the second
  // waits for any error from XGetImage before the old handler is restored.
  captureFailed = false;
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(noteError);
  XImage* image = XGetImage(display, x11Window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (image == nullptr || captureFailed) {
    if (image) XDestroyImage(image);
    return false;
  }
  int redShift, redBits, greenShift, greenBits, blueShift, blueBits;
  maskShape(image->red_mask, redShift, redBits);
  maskShape(image->green_mask, greenShift, greenBits);
  maskShape(image->blue_mask, blueShift, blueBits);
  if (redBits == 0 || greenBits == 0 || blueBits == 0) {
    XDestroyImage(image);
    return false;
  }
  bgr.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    // Image row y fills output row height-1-y, so the bottom row comes first.
    uint8_t* out = &bgr[static_cast<size_t>(height - 1 - y) * width * 3];
    // 32-bit pixels in the machine's own byte order are read directly;
    // anything else through the general accessor.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    const auto* row = reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
    for (int x = 0; x < width; ++x, out += 3) {
      const unsigned long pixel =
          direct ? static_cast<unsigned long>(row[x * 4] | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16 |
                                              static_cast<uint32_t>(row[x * 4 + 3]) << 24)
                 : XGetPixel(image, x, y);
      out[0] = channel(pixel, blueShift, blueBits);
      out[1] = channel(pixel, greenShift, greenBits);
      out[2] = channel(pixel, redShift, redBits);
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace vxl::platform
