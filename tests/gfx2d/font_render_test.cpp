// Fonts and text output, proven by reading the pixels back.

#include <GL/gl.h>

#include <filesystem>
#include <string>
#include <vector>

#include <vxl/core.h>
#include <vxl/gfx2d.h>

#include "core/errors.h"
#include "core/runtime_state.h"
#include "gfx2d/font.h"
#include "gfx2d/render_fixture.h"

namespace vxl {
namespace {

using test::black;
using test::red;
using test::screenHeight;
using test::screenWidth;
using test::Rgba;
using test::white;
using Colour = std::array<uint8_t, 3>;

// Every cell of a font picture filled with its own colour, so that a drawn
// glyph tells which cell it came from.
Colour cellColour(int cell) { return {static_cast<uint8_t>(cell), static_cast<uint8_t>(255 - cell), 60}; }
// Opaque RGBA form of cellColour, for comparing with what pixel and uniformColour return. For
// example, cell 65 ('A') gives {65, 190, 60, 255}.
Rgba cellRgba(int cell) {
  const Colour c = cellColour(cell);
  return {c[0], c[1], c[2], 255};
}

// Tests of font loading, selection and text drawing on the shared renderer. TearDown makes font 0
// current again after the base fixture has emptied the sprite store, because several tests select
// other fonts.
class FontTest : public test::RenderTest {
 protected:
  void TearDown() override {
    RenderTest::TearDown();
    runtime.currentFont = 0;
  }

  // A w x h font picture whose cells (16 columns, `rows` rows) are solid.
  std::string writeCellFont(const std::string& name, int w, int h, int rows) {
    std::vector<Colour> pixels(static_cast<size_t>(w) * h);
    // Each pixel takes the colour of its cell number, counted row by row with 16 cells to a row.
    // In a 32 x 16 picture of 8 rows, cells are 2 x 2, so pixel (5, 3) lies in cell 1 * 16 + 2 =
    // 18.
    const int cellW = w / 16, cellH = h / rows;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = cellColour((y / cellH) * 16 + x / cellW);
    return writeBmp(name, w, h, pixels);
  }

  // Colour of the rectangle's pixels when they all agree, else a marker.
  Rgba uniformColour(int x, int y, int w, int h) {
    // Reads the whole screen once, top row first, and compares every pixel with the top-left one.
    // The marker {1, 2, 3, 4} can never equal a read-back pixel, because `at` always returns alpha
    // 255.
    const std::vector<uint8_t> screen = readScreen();
    auto at = [&](int i, int j) {
      const uint8_t* p = &screen[(static_cast<size_t>(j) * screenWidth + i) * 4];
      return Rgba{p[0], p[1], p[2], 255};
    };
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (at(i, j) != at(x, y)) return {1, 2, 3, 4};
    return at(x, y);
  }
};

TEST_F(FontTest, MissingFileLeavesTheBuiltInFontAndErrorThree) {
  EXPECT_FALSE(loadFont("no-such-font.png", 2));
  EXPECT_STREQ(errorText().c_str(), "0003 no such file");
  EXPECT_EQ(runtime.currentFont, 2);
  // The slot for font n is firstFontSlot + n. Even though the load failed, that slot holds the
  // built-in 128 x 64 picture without a mipmap texture.
  const SpriteSlot& slot = renderer.sprites.slot(firstFontSlot + 2);
  EXPECT_EQ(slot.width, 128);
  EXPECT_EQ(slot.height, 64);
  EXPECT_EQ(slot.textureWidth, 128);
  EXPECT_EQ(slot.textureHeight, 64);
  EXPECT_EQ(slot.mipmapTexture, 0u);
  int32_t w, h;
  getFontGlyphSize(w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);

  // A successful load clears the error again.
  EXPECT_TRUE(loadFont(writeCellFont("font.bmp", 32, 16, 8).c_str(), 2));
  EXPECT_STREQ(errorText().c_str(), "0000 success");
}

TEST_F(FontTest, CorruptFileAlsoGetsTheBuiltInFont) {
  // Ten bytes that loadFont rejects. The test expects the same error and the same built-in
  // fallback as for a missing file.
  const std::string path = files.write("broken.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
  EXPECT_FALSE(loadFont(path.c_str(), 4));
  EXPECT_EQ(errorCodeText(runtime.errorCode), std::string("no such file"));
  EXPECT_EQ(renderer.sprites.slot(firstFontSlot + 4).width, 128);
}

TEST_F(FontTest, FontNumbersAreClampedToTheThirtyTwoFonts) {
  const std::string path = writeCellFont("font.bmp", 32, 16, 8);
  struct Case {
    double number;
    int font;
  };
  // Numbers above 31 become 31, negatives become 0, and fractions drop toward zero, so 7.9 loads
  // font 7.
  for (const Case& c : {Case{40, 31}, Case{-3, 0}, Case{7.9, 7}}) {
    // Emptying the store first proves that the width of 32 comes from this case's load and not
    // from an earlier one.
    renderer.sprites.clearAll();
    EXPECT_TRUE(loadFont(path.c_str(), c.number));
    EXPECT_EQ(runtime.currentFont, c.font) << c.number;
    EXPECT_EQ(renderer.sprites.slot(firstFontSlot + c.font).width, 32) << c.number;
  }
  // selectFont clamps out-of-range numbers the same way loadFont does.
  selectFont(99);
  EXPECT_EQ(runtime.currentFont, 31);
  selectFont(-1);
  EXPECT_EQ(runtime.currentFont, 0);
}

TEST_F(FontTest, TextStartsAtTheNextWholePixelWithOneCellPerByte) {
  ASSERT_TRUE(loadFont(writeCellFont("font.bmp", 128, 64, 8).c_str(), 0));
  // A 128 x 64 picture of 8 rows gives 8 x 8 cells. The x of 10.2 puts the first glyph at pixel
  // 11.
  printText("AB", 10.2, 5);
  // "AB" covers x 11 to 27 and y 5 to 13 (exclusive ends).
  EXPECT_EQ(uniformColour(11, 5, 8, 8), cellRgba('A'));
  EXPECT_EQ(uniformColour(19, 5, 8, 8), cellRgba('B'));
  // The rows just above and below the text, and the columns just left and right of it, stay black,
  // so the glyphs neither spill over nor fall short.
  for (int y = 4; y <= 13; ++y) {
    EXPECT_EQ(pixel(10, y), black) << y;
    EXPECT_EQ(pixel(27, y), black) << y;
  }
  for (int x = 11; x < 27; ++x) {
    EXPECT_EQ(pixel(x, 4), black) << x;
    EXPECT_EQ(pixel(x, 13), black) << x;
  }
}

TEST_F(FontTest, EveryByteIsAGlyphAndEmptyTextDrawsNothing) {
  ASSERT_TRUE(loadFont(writeCellFont("font.bmp", 128, 64, 8).c_str(), 0));
  // A newline, a zero byte and code 200. Because appendBytes is given a length, the zero byte
  // stays part of the text and is drawn as cell 0.
  const char bytes[] = {'\n', 0, static_cast<char>(200)};
  TextValue text;
  text.appendBytes(bytes, 3);
  printText(text, 0, 0);
  EXPECT_EQ(pixel(0, 0), cellRgba('\n'));
  EXPECT_EQ(pixel(8, 0), cellRgba(0));
  EXPECT_EQ(pixel(16, 0), cellRgba(200 % 128)) << "128-character fonts wrap higher codes";
  EXPECT_EQ(pixel(0, 8), black) << "no line break";

  // Second half: both empty text and a font that was never loaded must leave the cleared screen
  // all black.
  glClear(GL_COLOR_BUFFER_BIT);
  printText("", 0, 0);
  selectFont(9);  // never loaded
  printText("ABC", 0, 0);
  EXPECT_EQ(uniformColour(0, 0, screenWidth, screenHeight), black);
}

TEST_F(FontTest, LongTextOutgrowsTheFirstVertexBuffer) {
  // Cells of 1 x 1 pixel: 150 glyphs make 600 vertices, beyond the first 512.
  ASSERT_TRUE(loadFont(writeCellFont("tiny.bmp", 16, 8, 8).c_str(), 0));
  // Making the last glyph different shows that the final part of the vertex data was drawn too.
  std::string text(150, 'A');
  text.back() = 'B';
  printText(text.c_str(), 0, 0);
  // With 1 x 1 cells, glyph i lands at x = i, so x 0 to 148 are 'A', x 149 is 'B' and x 150 is
  // past the end.
  EXPECT_EQ(uniformColour(0, 0, 149, 1), cellRgba('A'));
  EXPECT_EQ(pixel(149, 0), cellRgba('B'));
  EXPECT_EQ(pixel(150, 0), black);
}

TEST_F(FontTest, GridLayoutFollowsThePictureShape) {
  struct Case {
    int w, h, rows;
    unsigned char code;
    int cell, glyphW, glyphH;
  };
  const Case cases[] = {
      {256, 128, 8, 'A', 'A', 16, 16},        // 128 characters of 16 x 16
      {128, 256, 16, 200, 200, 8, 16},        // 256 characters of 8 x 16
      {256, 256, 8, 200, 200 - 128, 16, 32},  // square: 128 characters of 16 x 32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(loadFont(writeCellFont("grid.bmp", c.w, c.h, c.rows).c_str(), 3));
    int32_t w, h;
    getFontGlyphSize(w, h);
    EXPECT_EQ(w, c.glyphW);
    EXPECT_EQ(h, c.glyphH);
    const char text[] = {static_cast<char>(c.code), 0};
    printText(text, 20, 10);
    EXPECT_EQ(uniformColour(20, 10, c.glyphW, c.glyphH), cellRgba(c.cell));
    // The glyph fills exactly glyphW x glyphH: the pixel to its right and the pixel below it are
    // background.
    EXPECT_EQ(pixel(20 + c.glyphW, 10), black);
    EXPECT_EQ(pixel(20, 10 + c.glyphH), black);
  }
}

TEST_F(FontTest, BuiltInLetterIsWhiteWithAnOutlineButBareCorners) {
  loadBuiltInFont(0);
  // A blue background separates the glyph's transparent parts from its dark grey outline.
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  printText("A", 20, 10);
  // W white, d dark grey outline, . the blue background.
  const char* expected[8] = {
      "..ddd...",  //
      ".dWWWd..",  //
      ".dWdWd..",  //
      ".dWWWd..",  //
      ".dWdWd..",  //
      ".dWdWd..",  //
      "..d.d...",  //
      "........",
  };
  for (int y = 0; y < 8; ++y) {
    std::string row;
    for (int x = 0; x < 8; ++x) {
      const Rgba p = pixel(20 + x, 10 + y);
      // Each pixel becomes one letter. Any colour that is none of the three becomes '?', which
      // makes the row fail.
      row += p == white ? 'W' : p == Rgba{8, 8, 8, 255} ? 'd' : p == Rgba{0, 0, 255, 255} ? '.' : '?';
    }
    EXPECT_EQ(row, expected[y]) << "row " << y;
  }
}

TEST_F(FontTest, BlackIsTransparentUntilTheTransparentColourIsSet) {
  // 32 x 16: cells of 2 x 2; the cell of "A" is black on the left, white on
  // the right.
  std::vector<Colour> pixels(32 * 16, Colour{255, 255, 255});
  // Cell 65 ('A') is at row 4, column 1 of the 16-wide grid, and cells are 2 x 2, so it starts at
  // (2, 8). These two pixels are its left column.
  pixels[8 * 32 + 2] = pixels[9 * 32 + 2] = Colour{0, 0, 0};
  const std::string path = writeBmp("keyed.bmp", 32, 16, pixels);
  auto drawOnRed = [&] {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    printText("A", 4, 4);
  };
  ASSERT_TRUE(loadFont(path.c_str(), 1));
  drawOnRed();
  // The left column, black in the file, lets the red background show through, while the white
  // right column is drawn.
  EXPECT_EQ(pixel(4, 4), red);
  EXPECT_EQ(pixel(5, 5), white);

  // The new key affects only fonts loaded after this call, so black stays transparent until the
  // reload below.
  setTransparentColour(-1);
  drawOnRed();
  EXPECT_EQ(pixel(4, 4), red) << "the key applies when a font is loaded";
  ASSERT_TRUE(loadFont(path.c_str(), 1));
  drawOnRed();
  EXPECT_EQ(pixel(4, 4), black);
  EXPECT_EQ(pixel(5, 5), white);
}

TEST_F(FontTest, PrintNumberDrawsTheNumbersText) {
  loadBuiltInFont(0);
  // The number as printed by printNumber must match, pixel for pixel, the same string drawn 20
  // rows lower.
  printNumber(-2.5, 0, 0);
  printText("-2.5", 0, 20);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(pixel(x, y), pixel(x, y + 20)) << x << ", " << y;
  // The printed area must not be all black, so a comparison of two empty drawings cannot pass.
  EXPECT_NE(uniformColour(0, 0, 32, 8), black);
}

TEST_F(FontTest, LineInputWithoutAKeyboardReturnsAtOnce) {
  // This fixture leaves runtime.input unset, so line input has no keyboard to read from.
  ASSERT_EQ(runtime.input, nullptr);
  TextValue text = "kept";
  inputText(text, 0, 0);
  EXPECT_STREQ(text.c_str(), "kept");
  EXPECT_EQ(inputInteger(0, 0), 0);
  // Tile set 3 holds no columns afterwards, just as after a typed line.
  EXPECT_EQ(renderer.sprites.tileSet(3).columns, 0);
}

// Scene text: "AB" of 8 x 8 cells on the point (0, 0, -5), which lies in
// the middle of the screen, reaching up from it.
class SceneTextTest : public FontTest {
 protected:
  // Loads the cell font as font 5 and resets both matrices, so each test sets up its own
  // projection.
  void SetUp() override {
    FontTest::SetUp();
    ASSERT_TRUE(loadFont(writeCellFont("font.bmp", 128, 64, 8).c_str(), 5));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
  }
  // 'A' must fill x 72 to 79 and 'B' x 80 to 87, both at y 52 to 59, with background just outside
  // on every side.
  void expectCentredOnTheMiddle() {
    EXPECT_EQ(uniformColour(72, 52, 8, 8), cellRgba('A'));
    EXPECT_EQ(uniformColour(80, 52, 8, 8), cellRgba('B'));
    EXPECT_EQ(pixel(71, 56), black);
    EXPECT_EQ(pixel(88, 56), black);
    EXPECT_EQ(pixel(76, 51), black);
    EXPECT_EQ(pixel(76, 60), black);
  }
};

TEST_F(SceneTextTest, SizedTextStandsCentredOnThePoint) {
  // One scene unit per pixel, y up.
  glOrtho(-80, 80, -60, 60, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  // At size 1 under this projection, each glyph comes out 8 x 8 pixels, and the call must leave
  // culling and lighting enabled as it found them.
  printText3D(5, "AB", 0, 0, -5, 1);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  glDisable(GL_LIGHTING);
  expectCentredOnTheMiddle();
}

TEST_F(SceneTextTest, UnsizedTextIsProjectedAndDrawnInPixels) {
  glFrustum(-1, 1, -0.75, 0.75, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  GLdouble before[16], after[16];
  glGetDoublev(GL_PROJECTION_MATRIX, before);
  // Size 0: the point is projected through the frustum and the glyphs are drawn in screen pixels,
  // matching the sized case above.
  printText3D(5, "AB", 0, 0, -5, 0);
  glGetDoublev(GL_PROJECTION_MATRIX, after);
  EXPECT_TRUE(std::equal(before, before + 16, after)) << "the projection is restored";
  expectCentredOnTheMiddle();

  // A point in the camera's plane has clip w 0: nothing is drawn.
  glClear(GL_COLOR_BUFFER_BIT);
  printText3D(5, "AB", 0, 0, 0, 0);
  EXPECT_EQ(uniformColour(0, 0, screenWidth, screenHeight), black);
}

TEST_F(FontTest, StartupFontComesFromBesideTheProgram) {
  // Writing a marker file yields the temporary folder. That folder becomes the working directory,
  // and the candidate font files are written into it.
  const std::filesystem::path folder = std::filesystem::path(files.write("marker", {})).parent_path();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  // A 64 x 32 RGB PNG with 8-bit samples, 3 bytes per pixel.
  const test::Bytes png = test::makePng(64, 32, 2, 8, test::Bytes(64 * 32 * 3, 200));
  const test::Bytes bmp = test::readWholeFile(writeBmp("source.bmp", 32, 16, std::vector<Colour>(32 * 16, {9, 9, 9})));
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, test::Bytes>> files;
    int width;  // of font 0 afterwards
  };
  const Case cases[] = {
      {"neither", {}, 128},
      {"png", {{"smalfont.png", png}}, 64},
      {"bmp", {{"smalfont.bmp", bmp}}, 32},
      {"png first", {{"smalfont.png", png}, {"smalfont.bmp", bmp}}, 64},
      {"broken png", {{"smalfont.png", {1, 2, 3}}}, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both candidates are removed first, so each case sees only its own files.
    std::filesystem::remove(folder / "smalfont.png");
    std::filesystem::remove(folder / "smalfont.bmp");
    for (const auto& [name, bytes] : c.files) files.write(name, bytes);
    // Font 0 is reset to the built-in 128-wide picture before each attempt, which is what stays
    // when no usable startup font is found.
    loadBuiltInFont(0);
    loadStartupFont();
    EXPECT_EQ(renderer.sprites.slot(firstFontSlot).width, c.width);
  }
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace vxl
