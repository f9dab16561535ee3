// Save screen and save sprite: files read back by the runtime's decoders and
// by ImageMagick agree with get pixel.

#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <vxl/core.h>
#include <vxl/gfx2d.h>

#include "core/runtime_state.h"
#include "gfx2d/decoded_image.h"
#include "gfx2d/image_writers.h"
#include "gfx2d/surface_fixture.h"
#include "platform/video.h"

namespace vxl {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::screenHeight;
using test::screenWidth;

// Packed like getPixel results, low byte first: decoded, this key reads as bytes 255, 0, 128.
constexpr int32_t defaultKey = 0x8000FF;

// The real ImageMagick (an installed "convert" may be a wrapper that puts
// white behind transparent pixels).
std::string imageMagick() {
  for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"})
    if (fs::exists(candidate)) return candidate;
  return "convert";
}

// RGBA bytes, top row first, as ImageMagick reads the file.
Bytes readWithImageMagick(const std::string& path, const fs::path& scratch) {
  const std::string out = (scratch / "magick.rgba").string();
  const std::string command = imageMagick() + " '" + path + "' -depth 8 rgba:'" + out + "' 2>/dev/null";
  // A failed conversion returns no bytes, which the size assertion in the test then reports.
  if (std::system(command.c_str()) != 0) return {};
  return test::readWholeFile(out);
}

class CaptureTest : public test::SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    // A random folder name keeps separate test runs from sharing files; TearDown removes it
    // whatever is left inside.
    folder = fs::temp_directory_path() / ("vxl-capture-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    SurfaceTest::TearDown();
  }
  std::string path(const std::string& name) { return (folder / name).string(); }

  // A picture with a few colours and a key-coloured block; returns get pixel
  // of every pixel, top row first.
  std::vector<int32_t> drawScene() {
    drawRectangle(0, 0, screenWidth, screenHeight, 0x203040);
    // Single coloured pixels in opposite corners reveal any flipped rows or columns in a saved
    // file.
    drawRectangle(0, 0, 1, 1, 0x0000FF);
    drawRectangle(screenWidth - 1, screenHeight - 1, 1, 1, 0x00FF00);
    drawRectangle(30, 20, 17, 9, 0xC08040);
    // A block in the key colour tests how save screen writes keyed pixels.
    drawRectangle(60, 40, 5, 5, defaultKey);
    drawLine(0, 100, 159, 110, 0xFFFFFF);
    std::vector<int32_t> colours;
    for (int y = 0; y < screenHeight; ++y)
      for (int x = 0; x < screenWidth; ++x) colours.push_back(static_cast<int32_t>(getPixel(x, y)));
    // The front buffer is what save screen reads.
    platform::swapBuffers(renderer.window);
    return colours;
  }

  fs::path folder;
};

TEST_F(CaptureTest, SavedScreenAgreesWithGetPixelInEveryReader) {
  const std::vector<int32_t> colours = drawScene();
  // An upper-case extension must still give a PNG, and a name with no extension gives a BMP.
  for (const std::string name : {"shot.bmp", "shot.PNG", "shot"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(saveScreen(path(name).c_str()));
    EXPECT_EQ(runtime.errorCode, 0);
    const Bytes bytes = test::readWholeFile(path(name));
    const bool png = name == "shot.PNG";
    ASSERT_GE(bytes.size(), 8u);
    // The first two bytes tell the formats apart: 0x89 then P for PNG, B then M for BMP.
    EXPECT_EQ(bytes[0], png ? 0x89 : 'B');
    EXPECT_EQ(bytes[1], png ? 'P' : 'M');

    DecodedImage decoded;
    ASSERT_TRUE(decodeAnyImage(decoded, path(name).c_str(), noColourKey));
    ASSERT_EQ(decoded.width, test::screenWidth);
    ASSERT_EQ(decoded.height, test::screenHeight);
    const Bytes magick = readWithImageMagick(path(name), folder);
    // ImageMagick's raw output is 4 bytes per pixel with no header, so any other size means it
    // could not read the file.
    ASSERT_EQ(magick.size(), static_cast<size_t>(test::screenWidth * test::screenHeight * 4));

    int mismatches = 0;
    for (int y = 0; y < test::screenHeight; ++y) {
      for (int x = 0; x < test::screenWidth; ++x) {
        const int32_t expected = colours[y * test::screenWidth + x];
        const uint8_t* ours = decoded.pixel(x, y);
        const uint8_t* theirs = &magick[(y * test::screenWidth + x) * 4];
        // Packed low byte first, the same order as getPixel results, so each pixel is one integer
        // comparison.
        const int32_t ourColour = ours[0] | ours[1] << 8 | ours[2] << 16;
        const int32_t theirColour = theirs[0] | theirs[1] << 8 | theirs[2] << 16;
        // Key-coloured pixels keep their colour; a PNG marks them transparent.
        const uint8_t alpha = png && expected == defaultKey ? 0 : 255;
        if (ourColour != expected || theirColour != expected || ours[3] != alpha || theirs[3] != alpha)
          ++mismatches;
      }
    }
    // Pixels are counted rather than asserted one by one, so a wrong file gives one failure
    // instead of thousands.
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_F(CaptureTest, KeyColourIsWrittenAsTheDefaultKeyInABmpAndTransparentInAPng) {
  // After this call green is the key colour, and default-key pixels are no longer keyed.
  setTransparentColour(0x00FF00);  // green is transparent now
  drawRectangle(0, 0, screenWidth, screenHeight, 0x000000);
  drawRectangle(10, 10, 2, 2, 0x00FF00);
  drawRectangle(20, 10, 2, 2, 0x0000FF);
  platform::swapBuffers(renderer.window);
  ASSERT_TRUE(saveScreen(path("key.bmp").c_str()));
  ASSERT_TRUE(saveScreen(path("key.png").c_str()));
  DecodedImage bmp, png;
  ASSERT_TRUE(decodeBmp(bmp, path("key.bmp").c_str(), noColourKey));
  ASSERT_TRUE(decodePng(png, path("key.png").c_str(), noColourKey));
  const uint8_t* keyed = bmp.pixel(10, 10);
  // The keyed green pixel is stored in the BMP as the default key bytes, while the blue neighbour
  // keeps 255 in its first byte.
  EXPECT_EQ((std::array<uint8_t, 3>{keyed[0], keyed[1], keyed[2]}), (std::array<uint8_t, 3>{255, 0, 128}));
  EXPECT_EQ(bmp.pixel(20, 10)[0], 255);
  EXPECT_EQ(png.pixel(10, 10)[3], 0);
  // In the PNG the keyed pixel only loses its alpha; its green stays 255.
  EXPECT_EQ(png.pixel(10, 10)[1], 255);
  EXPECT_EQ(png.pixel(20, 10)[3], 255);
  EXPECT_EQ(png.pixel(0, 0)[3], 255);

  // Without a transparent colour nothing is keyed, white included.
  setTransparentColour(-1);
  drawRectangle(0, 0, screenWidth, screenHeight, 0xFFFFFF);
  platform::swapBuffers(renderer.window);
  ASSERT_TRUE(saveScreen(path("white.png").c_str()));
  ASSERT_TRUE(decodePng(png, path("white.png").c_str(), noColourKey));
  EXPECT_EQ(png.pixel(5, 5)[3], 255);
  EXPECT_EQ(png.pixel(5, 5)[0], 255);
}

TEST_F(CaptureTest, BlendingDoesNotDisturbTheKeyProbe) {
  drawRectangle(0, 0, screenWidth, screenHeight, 0x112233);
  drawRectangle(4, 4, 1, 1, 0x445566);
  platform::swapBuffers(renderer.window);
  // The save runs with blending on; the mode is set back to 0 before decoding.
  setAlphaMode(-0.5);
  ASSERT_TRUE(saveScreen(path("blend.bmp").c_str()));
  setAlphaMode(0);
  DecodedImage bmp;
  ASSERT_TRUE(decodeBmp(bmp, path("blend.bmp").c_str(), noColourKey));
  // Had the probe pixel kept its own colour, that colour would be "the key".
  EXPECT_EQ(bmp.pixel(4, 4)[0], 0x66);
  // Both pixels come out as drawn, byte 0 being the low byte of each colour.
  EXPECT_EQ(bmp.pixel(0, 0)[2], 0x11);
}

TEST_F(CaptureTest, ThreePixelWideBmpHasTwelveByteRows) {
  // Slot 3, width 3, height 2, with the pixels listed top row first as red, green, blue.
  loadPicture(3, 3, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}});
  ASSERT_TRUE(saveSprite(path("narrow.bmp").c_str(), 3));
  const Bytes bytes = test::readWholeFile(path("narrow.bmp"));
  // 3 pixels * 3 bytes is 9, padded to a stride of 12, so the file holds a 54-byte header plus 2 *
  // 12 bytes, which is 78.
  ASSERT_EQ(bytes.size(), 54u + 2 * 12);
  auto word = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
  EXPECT_EQ(word(2), 78);   // file size
  EXPECT_EQ(word(10), 54);  // pixel offset
  // The header fields at offsets 18, 22 and 28 hold the width, the height and the bits per pixel.
  EXPECT_EQ(word(18), 3);
  EXPECT_EQ(word(22), 2);
  EXPECT_EQ(bytes[28], 24);
  EXPECT_EQ(word(38), 10000);
  // Bottom row first, blue green red, then three bytes of padding.
  EXPECT_EQ((Bytes(bytes.begin() + 54, bytes.begin() + 66)), (Bytes{12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0}));
  EXPECT_EQ((Bytes(bytes.begin() + 66, bytes.begin() + 69)), (Bytes{3, 2, 1}));
}

TEST_F(CaptureTest, SavedSpriteHasThePictureSizeAndPixels) {
  // The loadPicture arguments are slot, width and height, so the saved size must be 5 by 3.
  loadPicture(3, 5, 3, std::vector<std::array<uint8_t, 3>>(15, {200, 100, 50}));
  ASSERT_TRUE(saveSprite(path("sprite.png").c_str(), 3));
  DecodedImage png;
  ASSERT_TRUE(decodePng(png, path("sprite.png").c_str(), noColourKey));
  EXPECT_EQ(png.width, 5);
  EXPECT_EQ(png.height, 3);
  EXPECT_EQ((std::array<uint8_t, 4>{png.pixel(4, 2)[0], png.pixel(4, 2)[1], png.pixel(4, 2)[2], png.pixel(4, 2)[3]}),
            (std::array<uint8_t, 4>{200, 100, 50, 255}));
  // A surface's picture, drawn into, saves like any sprite.
  createSurface(0, 9, 6, 4);
  useSurface(0);
  drawRectangle(0, 0, 6, 4, 0x0000FF);
  drawRectangle(0, 0, 1, 1, 0x00FF00);
  useSurface(-1);
  // Surface 0 was created over picture 9, so saving slot 9 writes the 6 by 4 picture drawn into
  // it.
  ASSERT_TRUE(saveSprite(path("surface.bmp").c_str(), 9));
  DecodedImage bmp;
  ASSERT_TRUE(decodeBmp(bmp, path("surface.bmp").c_str(), noColourKey));
  ASSERT_EQ(bmp.width, 6);
  // The green corner drawn at 0,0 must be at the top left of the decoded file.
  EXPECT_EQ(bmp.pixel(0, 0)[1], 255);
  EXPECT_EQ(bmp.pixel(5, 3)[0], 255);
}

TEST_F(CaptureTest, FilesThatCannotBeWrittenFailWithCodeThreeAndLeaveNothing) {
  loadSolid(3, 2, 2, {1, 2, 3});
  fs::create_directory(folder / "taken.bmp");
  // Memory-file names, a missing directory, a directory already at the name and an empty name must
  // all fail with code 3 from both save calls.
  const std::string cases[] = {"mem://00000010.00000001", "mem://x.png", path("missing/dir/shot.bmp"),
                               path("taken.bmp"), ""};
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    runtime.errorCode = 0;
    EXPECT_FALSE(saveScreen(name.c_str()));
    EXPECT_EQ(runtime.errorCode, 3);
    runtime.errorCode = 0;
    EXPECT_FALSE(saveSprite(name.c_str(), 3));
    EXPECT_EQ(runtime.errorCode, 3);
  }
  runtime.errorCode = 0;
  EXPECT_FALSE(saveSprite(path("empty.bmp").c_str(), 4));  // an empty slot
  EXPECT_EQ(runtime.errorCode, 3);
  // Only the directory planted above is there: no partial or temporary file.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"taken.bmp"});
  EXPECT_TRUE(fs::is_directory(folder / "taken.bmp"));
}

TEST_F(CaptureTest, SavingOverAFileReplacesItWhole) {
  {
    std::ofstream old(path("over.bmp"), std::ios::binary);
    old << std::string(100000, 'x');
  }
  loadSolid(3, 2, 2, {1, 2, 3});
  ASSERT_TRUE(saveSprite(path("over.bmp").c_str(), 3));
  // A 2 by 2 picture has 6-byte rows padded to 8, so the result is 54 + 16 bytes and nothing of
  // the old 100000 bytes is left.
  EXPECT_EQ(fs::file_size(path("over.bmp")), 54u + 2 * 8);
}

TEST(PngNames, OnlyNamesLongerThanTheExtensionArePngs) {
  EXPECT_TRUE(isPngName("a.png"));
  EXPECT_TRUE(isPngName("a.PnG"));
  // A bare .png has nothing in front of the extension, and a.png.bak ends with another extension.
  EXPECT_FALSE(isPngName(".png"));
  EXPECT_FALSE(isPngName("a.bmp"));
  EXPECT_FALSE(isPngName("png"));
  EXPECT_FALSE(isPngName("a.png.bak"));
}

}  // namespace
}  // namespace vxl

namespace vxl {
namespace {

TEST(HiddenExtensions, NamesInTheVariableCountAsMissingWholeWordsOnly) {
  const char* list = "GL_EXT_framebuffer_object GL_ARB_fragment_program GL_ARB_fragment_program_shadow";
  setenv("VXL_HIDE_GL_EXTENSIONS", "GL_ARB_fragment_program,GL_EXT_framebuffer", 1);
  // Hidden names count as absent even though the list contains them.
  EXPECT_FALSE(extensionAvailable(list, "GL_ARB_fragment_program"));
  // Names are matched as whole words, so GL_EXT_framebuffer does not hide
  // GL_EXT_framebuffer_object, and hiding one name spares GL_ARB_fragment_program_shadow.
  EXPECT_TRUE(extensionAvailable(list, "GL_EXT_framebuffer_object"));
  EXPECT_TRUE(extensionAvailable(list, "GL_ARB_fragment_program_shadow"));
  // Spaces and tabs around a name in the variable are ignored.
  setenv("VXL_HIDE_GL_EXTENSIONS", " GL_EXT_framebuffer_object\t", 1);
  EXPECT_FALSE(extensionAvailable(list, "GL_EXT_framebuffer_object"));
  EXPECT_TRUE(extensionAvailable(list, "GL_ARB_fragment_program"));
  // The variable belongs to the whole process, so it is removed before the other tests run.
  unsetenv("VXL_HIDE_GL_EXTENSIONS");
  EXPECT_TRUE(extensionAvailable(list, "GL_EXT_framebuffer_object"));
  // A name missing from the list is unavailable, with or without the variable.
  EXPECT_FALSE(extensionAvailable(list, "GL_ARB_multitexture"));
}

}  // namespace
}  // namespace vxl
