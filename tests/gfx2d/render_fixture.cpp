/*
 * Shared fixture for the 2D rendering tests. sharedRenderer makes one window and GL context on
 * first use, registers it as runtime.renderer, and every test uses it. SetUp checks that the
 * context is alive and clears to opaque black. TearDown empties the sprite store and restores both
 * colour keys, so no test sees another's pictures. The read-back helpers sync the renderer's GL
 * state first and turn GL's bottom-up rows into screen coordinates with y pointing down. writeBmp
 * writes 32-bit top-down BMPs into the fixture's temporary folder.
 */
#include "gfx2d/render_fixture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <vxl/gfx2d.h>

namespace vxl::test {

OpenGLDodureda& sharedRenderer() {
  // The lambda runs only once, and the renderer is never deleted. A failed open records a test
  // failure but still returns the renderer.
  static OpenGLDodureda* renderer = [] {
    auto* made = new OpenGLDodureda;
    if (!made->openWindow(screenWidth, screenHeight, 0, 0, 0)) ADD_FAILURE() << "no window and GL context";
    runtime.renderer = made;
    return made;
  }();
  return *renderer;
}

void RenderTest::SetUp() {
  ASSERT_TRUE(renderer.contextAlive);
  renderer.resetProjection(0, 0, 0, 0);
  setAlphaMode(0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glReadBuffer(GL_BACK);
}

void RenderTest::TearDown() {
  // VXL_RENDER_SNAPSHOTS=folder keeps each test's last picture for a look.
  if (const char* folder = std::getenv("VXL_RENDER_SNAPSHOTS")) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    savePng(std::string(folder) + "/" + test->name() + ".png");
  }
  renderer.sprites.clearAll();
  renderer.sprites.spriteColourKey = defaultSpriteColourKey;
  renderer.sprites.fontColourKey = defaultFontColourKey;
}

std::vector<uint8_t> RenderTest::readScreen() {
  renderer.syncGlState();
  std::vector<uint8_t> bottomUp(screenWidth * screenHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, screenWidth, screenHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  const size_t row = screenWidth * 4;
  for (int y = 0; y < screenHeight; ++y)
    std::copy_n(&bottomUp[(screenHeight - 1 - y) * row], row, &topDown[y * row]);
  return topDown;
}

Rgba RenderTest::pixel(int x, int y) {
  renderer.syncGlState();
  Rgba out{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, screenHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  // Alpha is forced to 255 so that colour comparisons ignore the window's alpha channel.
  out[3] = 255;
  return out;
}

int RenderTest::alphaAt(int x, int y) {
  renderer.syncGlState();
  Rgba out{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, screenHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out[3];
}

std::string RenderTest::rowPattern(int y, int from, int to, Rgba colour) {
  std::string out;
  for (int x = from; x <= to; ++x) {
    Rgba p = pixel(x, y);
    // Alpha is copied from the expected colour, so only red, green and blue decide each '1' or
    // '0'.
    p[3] = colour[3];
    out += p == colour ? '1' : '0';
  }
  return out;
}

void RenderTest::savePng(const std::string& path) {
  std::vector<uint8_t> pixels = readScreen();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_IHDR(png, info, screenWidth, screenHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < screenHeight; ++y) {
    // Alpha is set to 255 before each row is written, so the saved picture is fully opaque.
    for (int x = 0; x < screenWidth; ++x) pixels[(y * screenWidth + x) * 4 + 3] = 255;
    png_write_row(png, &pixels[y * screenWidth * 4]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

std::string RenderTest::writeBmp(const std::string& name, int w, int h,
                                 const std::vector<std::array<uint8_t, 3>>& pixels) {
  BmpFile bmp;
  bmp.width = w;
  // A negative height marks a BMP stored top row first, so pixels[0] is the top-left pixel.
  bmp.height = -h;  // top row first
  bmp.bitsPerPixel = 32;
  // Each pixel is stored as blue, green, red and then a zero fourth byte.
  for (const auto& p : pixels) bmp.rows.insert(bmp.rows.end(), {p[2], p[1], p[0], 0});
  return files.write(name, bmp.bytes());
}

void RenderTest::loadPicture(int slot, int w, int h, const std::vector<std::array<uint8_t, 3>>& pixels) {
  const std::string path = writeBmp("slot" + std::to_string(slot) + ".bmp", w, h, pixels);
  ASSERT_TRUE(loadSprite(path.c_str(), slot)) << path;
}

void RenderTest::loadSolid(int slot, int w, int h, std::array<uint8_t, 3> colour) {
  loadPicture(slot, w, h, std::vector<std::array<uint8_t, 3>>(static_cast<size_t>(w) * h, colour));
}

}  // namespace vxl::test
