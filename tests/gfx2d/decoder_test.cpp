// The BMP, PNG and JPEG decoders on small pictures built for each rule.

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstring>
#include <memory>

#include "files/memory_files.h"
#include "gfx2d/decoded_image.h"
#include "gfx2d/image_fixtures.h"

namespace vxl {
namespace {

using test::BmpFile;
using test::Bytes;

constexpr int32_t spriteKey = 0x008000FF;  // red 255, green 0, blue 128
using Rgba = std::array<uint8_t, 4>;
// The decoders turn a key-coloured pixel into all four bytes zero, not just alpha.
constexpr Rgba keyed{0, 0, 0, 0};

// Copies one decoded pixel's red, green, blue and alpha so that whole colours compare with
// EXPECT_EQ.
Rgba pixelAt(const DecodedImage& image, int x, int y) {
  const uint8_t* p = image.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// One expected colour at x, y, with y counted from the top of the picture.
struct Probe {
  int x, y;
  Rgba colour;
};

// A built BMP with the probes it must pass; the name is shown by SCOPED_TRACE when a probe fails.
struct DepthCase {
  const char* name;
  BmpFile file;
  std::vector<Probe> probes;
};

// Palettes hold blue, green, red (and an unused byte after a 40-byte header).
const Bytes twoColourPalette{0, 0, 0, 0, 128, 0, 255, 0};

// In every case the key colour appears at least once, so each depth shows both its colour path and
// its key path.
std::vector<DepthCase> depthCases() {
  std::vector<DepthCase> cases;
  {  // 24 bits, width 3: 9 bytes of pixels padded to a stride of 12
    BmpFile f;
    f.width = 3;
    f.height = 2;
    f.rows = {3, 2, 1, 6, 5, 4, 128, 0, 255, 0, 0, 0,  // bottom row
              30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0};
    // Rows are stored bottom first, so y 0 reads the second stored row: 30, 20, 10 in blue, green,
    // red become 10, 20, 30. The 128, 0, 255 pixel at 2,1 is the key.
    cases.push_back({"24 bits", f, {{0, 0, {10, 20, 30, 255}}, {2, 0, {70, 80, 90, 255}}, {1, 1, {4, 5, 6, 255}},
                                    {2, 1, keyed}}});
  }
  {  // 1 bit, width 12: 2 bytes padded to a stride of 4; bit 7 is the leftmost pixel
    BmpFile f;
    f.width = 12;
    f.height = 2;
    f.bitsPerPixel = 1;
    f.palette = twoColourPalette;
    f.rows = {0x80, 0x10, 0, 0, 0x00, 0x00, 0, 0};
    // In the bottom row 0x80 sets pixel 0 and 0x10 sets bit 4 of the second byte, which is pixel 8
    // + 3 = 11; both index palette entry 1, the key. Unset bits give black.
    cases.push_back({"1 bit", f, {{0, 1, keyed}, {1, 1, {0, 0, 0, 255}}, {11, 1, keyed}, {0, 0, {0, 0, 0, 255}}}});
  }
  {  // 4 bits, width 3: the high nibble is the left pixel
    BmpFile f;
    f.width = 3;
    f.bitsPerPixel = 4;
    f.palette = {0, 0, 0, 0, 128, 0, 255, 0, 7, 8, 9, 0};
    f.rows = {0x12, 0x00, 0, 0};
    // 0x12 gives index 1 (the key) for pixel 0 and index 2 for pixel 1, whose 7, 8, 9 read back as
    // 9, 8, 7; the low nibble of the next byte gives black for pixel 2.
    cases.push_back({"4 bits", f, {{0, 0, keyed}, {1, 0, {9, 8, 7, 255}}, {2, 0, {0, 0, 0, 255}}}});
  }
  {  // 8 bits, width 5: 5 bytes padded to a stride of 8
    BmpFile f;
    f.width = 5;
    f.height = 2;
    f.bitsPerPixel = 8;
    f.palette = {0, 0, 0, 0, 128, 0, 255, 0, 7, 8, 9, 0};
    f.rows = {1, 2, 2, 2, 0, 0, 0, 0, 2, 2, 2, 2, 1, 0, 0, 0};
    // The first stored row is the bottom one, y 1: index 1 at x 0 is keyed and index 0 at x 4 is
    // black.
    cases.push_back({"8 bits", f, {{4, 0, keyed}, {0, 0, {9, 8, 7, 255}}, {0, 1, keyed}, {4, 1, {0, 0, 0, 255}}}});
  }
  {  // 32 bits: the fourth byte never becomes alpha
    BmpFile f;
    f.width = 2;
    f.bitsPerPixel = 32;
    f.rows = {3, 2, 1, 0, 128, 0, 255, 77};
    // The key test still applies, with 77 in the fourth byte, and the pixel becomes fully keyed.
    cases.push_back({"32 bits", f, {{0, 0, {1, 2, 3, 255}}, {1, 0, keyed}}});
  }
  {  // 12-byte core header with 3-byte palette entries
    BmpFile f;
    f.headerSize = 12;
    f.width = 2;
    f.bitsPerPixel = 8;
    f.palette = {7, 8, 9, 128, 0, 255};
    f.rows = {1, 0, 0, 0};
    // With 3-byte entries, index 1 points at 128, 0, 255, the key, and index 0 points at 7, 8, 9.
    cases.push_back({"core header", f, {{0, 0, keyed}, {1, 0, {9, 8, 7, 255}}}});
  }
  {  // a gap between palette and pixels: the pixels start at the stored offset
    BmpFile f;
    f.width = 1;
    f.rows = {3, 2, 1, 0};
    // 20 bytes lie between the 54-byte header and the pixels, so reading right after the header
    // would give wrong colours.
    f.pixelOffset = 54 + 20;
    cases.push_back({"gap before pixels", f, {{0, 0, {1, 2, 3, 255}}}});
  }
  return cases;
}

TEST(BmpDecoder, DecodesEachDepthWithStrideOrientationAndKey) {
  for (const DepthCase& c : depthCases()) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = c.file.bytes();
    DecodedImage image;
    ASSERT_TRUE(decodeBmpBytes(image, bytes.data(), bytes.size(), spriteKey));
    EXPECT_EQ(image.width, c.file.width);
    EXPECT_EQ(image.height, c.file.height);
    for (const Probe& p : c.probes) EXPECT_EQ(pixelAt(image, p.x, p.y), p.colour) << p.x << "," << p.y;

    // The rows are exactly as long as the stride says: one byte less fails.
    const Bytes shorter(bytes.begin(), bytes.end() - 1);
    DecodedImage cut;
    EXPECT_FALSE(decodeBmpBytes(cut, shorter.data(), shorter.size(), spriteKey));
    // A failed decode leaves a fresh image at width 0.
    EXPECT_EQ(cut.width, 0);
  }
}

TEST(BmpDecoder, WithoutKeyTheKeyColourStaysOpaque) {
  BmpFile f;
  f.rows = {128, 0, 255, 0};
  const Bytes bytes = f.bytes();
  DecodedImage image;
  ASSERT_TRUE(decodeBmpBytes(image, bytes.data(), bytes.size(), noColourKey));
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{255, 0, 128, 255}));
}

TEST(BmpDecoder, TopFirstRowsGiveTheSamePictureAsBottomFirst) {
  BmpFile bottomFirst;
  bottomFirst.width = 1;
  bottomFirst.height = 2;
  bottomFirst.rows = {1, 1, 1, 0, 2, 2, 2, 0};
  BmpFile topFirst = bottomFirst;
  // A negative height marks top-first rows; the decoded height is still positive.
  topFirst.height = -2;
  topFirst.rows = {2, 2, 2, 0, 1, 1, 1, 0};
  DecodedImage a, b;
  const Bytes bytesA = bottomFirst.bytes(), bytesB = topFirst.bytes();
  ASSERT_TRUE(decodeBmpBytes(a, bytesA.data(), bytesA.size(), noColourKey));
  ASSERT_TRUE(decodeBmpBytes(b, bytesB.data(), bytesB.size(), noColourKey));
  EXPECT_EQ(b.height, 2);
  EXPECT_EQ(pixelAt(a, 0, 0), (Rgba{2, 2, 2, 255}));
  EXPECT_EQ(pixelAt(b, 0, 0), (Rgba{2, 2, 2, 255}));
  EXPECT_EQ(pixelAt(b, 0, 1), (Rgba{1, 1, 1, 255}));
}

TEST(BmpDecoder, RefusesWhatItCannotReadAndLeavesTheImageAlone) {
  const BmpFile plain = [] {
    BmpFile f;
    f.width = 2;
    f.rows = {1, 2, 3, 4, 5, 6, 0, 0};
    return f;
  }();
  const BmpFile paletted = [] {
    BmpFile f;
    f.bitsPerPixel = 8;
    f.width = 2;
    f.palette = twoColourPalette;
    f.rows = {0, 1, 0, 0};
    return f;
  }();
  struct Refusal {
    const char* name;
    BmpFile file;
  };
  std::vector<Refusal> refusals;
  // Each refusal is a copy of a base file with one change made.
  auto add = [&](const char* name, BmpFile f, auto change) {
    change(f);
    refusals.push_back({name, f});
  };
  add("108-byte header", plain, [](BmpFile& f) { f.headerSize = 108; });
  add("124-byte header", plain, [](BmpFile& f) { f.headerSize = 124; });
  add("16 bits", plain, [](BmpFile& f) { f.bitsPerPixel = 16; });
  add("2 bits", paletted, [](BmpFile& f) { f.bitsPerPixel = 2; });
  add("run-length compressed", paletted, [](BmpFile& f) { f.compression = 1; });
  // Bit-field compression is refused even with room for the 8 bytes of two 32-bit pixels.
  add("bit fields", plain, [](BmpFile& f) { f.bitsPerPixel = 32, f.compression = 3, f.rows.resize(8); });
  add("no room for a palette", paletted, [](BmpFile& f) { f.palette.clear(); });
  add("pixel beyond the palette", paletted, [](BmpFile& f) { f.rows[1] = 2; });
  add("width 0", plain, [](BmpFile& f) { f.width = 0; });
  add("height 0", plain, [](BmpFile& f) { f.height = 0; });
  add("negative width", plain, [](BmpFile& f) { f.width = -2; });
  // The header claims far more rows than the data holds.
  add("larger than the data", plain, [](BmpFile& f) { f.height = 30000; });
  add("far too large", plain, [](BmpFile& f) { f.width = 30000, f.height = 30000; });
  add("pixel offset past the end", plain, [](BmpFile& f) { f.statedPixelOffset = 1000; });

  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const Bytes bytes = r.file.bytes();
    DecodedImage image;
    // The image is filled first, so the test can show that a refused file leaves both its size and
    // its pixels unchanged.
    image.prepare(3, 1)[0] = 42;
    EXPECT_FALSE(decodeBmpBytes(image, bytes.data(), bytes.size(), spriteKey));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.pixels[0], 42);
  }

  const uint8_t notBmp[] = {'B', 'X', 0, 0};
  DecodedImage image;
  EXPECT_FALSE(decodeBmpBytes(image, notBmp, sizeof notBmp, spriteKey));
  // Cut inside the info header, so no size or depth can be read.
  Bytes headerOnly = plain.bytes();
  headerOnly.resize(20);
  EXPECT_FALSE(decodeBmpBytes(image, headerOnly.data(), headerOnly.size(), spriteKey));
}

Bytes twoPixelPng(bool withAlpha) {
  // The first pixel is the sprite key and the second an ordinary colour.
  const Bytes rgb{255, 0, 128, 1, 2, 3};
  const Bytes rgba{255, 0, 128, 255, 1, 2, 3, 255};
  return withAlpha ? test::makePng(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba)
                   : test::makePng(2, 1, PNG_COLOR_TYPE_RGB, 8, rgb);
}

TEST(PngDecoder, KeysOnlyThreeChannelPictures) {
  DecodedImage image;
  const Bytes rgb = twoPixelPng(false);
  ASSERT_TRUE(decodePngBytes(image, rgb.data(), rgb.size(), spriteKey));
  EXPECT_EQ(pixelAt(image, 0, 0), keyed);
  EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{1, 2, 3, 255}));

  const Bytes rgba = twoPixelPng(true);
  ASSERT_TRUE(decodePngBytes(image, rgba.data(), rgba.size(), spriteKey));
  // With an alpha channel the same key colour stays opaque.
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{255, 0, 128, 255}));

  const Bytes grey = test::makePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x80, 0xFF});
  // A grey pixel equal to the key is still opaque, so keying is limited to three-channel pictures.
  ASSERT_TRUE(decodePngBytes(image, grey.data(), grey.size(), 0x808080));
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{128, 128, 128, 255}));
}

TEST(PngDecoder, GreyWithAlphaFailsWithoutAMessage) {
  const Bytes greyAlpha = test::makePng(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 200});
  DecodedImage image;
  testing::internal::CaptureStdout();
  // The name is passed so that a message could name the file, yet stdout must stay empty.
  EXPECT_FALSE(decodePngBytes(image, greyAlpha.data(), greyAlpha.size(), spriteKey, "grey.png"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(PngDecoder, TruncatedOrDamagedDataFailsCleanly) {
  const Bytes whole = test::readWholeFile(test::sharedCorpora() / "pngsuite" / "basn2c08.png");
  ASSERT_GT(whole.size(), 100u);
  DecodedImage image;
  // Cuts run from just past the 8-byte signature to just short of the end, and each must fail.
  for (size_t cut : {size_t{8}, size_t{40}, whole.size() / 2, whole.size() - 13}) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(decodePngBytes(image, whole.data(), cut, noColourKey));
  }
  Bytes damaged = whole;
  damaged[whole.size() / 2] ^= 0x55;  // breaks the image data's checksum
  EXPECT_FALSE(decodePngBytes(image, damaged.data(), damaged.size(), noColourKey));
  // The intact file still decodes, so the failures above come from the damage alone.
  EXPECT_TRUE(decodePngBytes(image, whole.data(), whole.size(), noColourKey));
}

// 16 x 8 pixels, stored as Adobe CMYK: the left half red, the right half blue.
const Bytes cmykJpeg{
#include "gfx2d/cmyk_jpeg.inc"
};

TEST(JpegDecoder, FourComponentPicturesAreConvertedFromInks) {
  DecodedImage image;
  ASSERT_TRUE(decodeJpegBytes(image, cmykJpeg.data(), cmykJpeg.size()));
  ASSERT_EQ(image.width, 16);
  // Ink conversion is not exact, so each channel may differ by up to 12.
  auto near = [](Rgba a, Rgba b) {
    for (int i = 0; i < 4; ++i) {
      if (std::abs(a[i] - b[i]) > 12) return false;
    }
    return true;
  };
  EXPECT_PRED2(near, pixelAt(image, 2, 4), (Rgba{255, 0, 0, 255}));
  EXPECT_PRED2(near, pixelAt(image, 13, 4), (Rgba{0, 0, 255, 255}));
}

TEST(JpegDecoder, BrokenDataFailsTheLoadAndTheProcessGoesOn) {
  const Bytes whole = test::readWholeFile(test::sharedCorpora() / "jpeg" / "testorig.jpg");
  ASSERT_GT(whole.size(), 1000u);
  DecodedImage image;
  const Bytes text{'h', 'e', 'l', 'l', 'o'};
  // The data starts like a JPEG, but the frame header breaks off after a few bytes.
  const Bytes headerThenNoise{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x01, 0x02, 0x03};
  EXPECT_FALSE(decodeJpegBytes(image, text.data(), text.size()));
  EXPECT_FALSE(decodeJpegBytes(image, headerThenNoise.data(), headerThenNoise.size()));
  EXPECT_FALSE(decodeJpegBytes(image, whole.data(), 0));
  // All three failures leave the image at width 0.
  EXPECT_EQ(image.width, 0);
}

// A file whose data ends early (a cut download) keeps the rows decoded before
// the cut; one cut before its image data begins still fails.
TEST(JpegDecoder, TruncatedFilesKeepTheDecodedPart) {
  const Bytes whole = test::readWholeFile(test::sharedCorpora() / "jpeg" / "testorig.jpg");
  ASSERT_EQ(whole.size(), 5770u);  // its image data starts at byte 623
  DecodedImage full;
  ASSERT_TRUE(decodeJpegBytes(full, whole.data(), whole.size()));
  const size_t rowBytes = static_cast<size_t>(full.width) * 4;
  // Counts how many rows from the top match the full decode exactly, stopping at the first
  // difference.
  auto sameRows = [&](const DecodedImage& image) {
    int32_t rows = 0;
    while (rows < full.height && std::memcmp(image.pixel(0, rows), full.pixel(0, rows), rowBytes) == 0) ++rows;
    return rows;
  };

  // These cuts all end before byte 623, where the image data starts, so no rows can be decoded and
  // the load fails.
  for (size_t cut : {size_t{2}, size_t{100}, size_t{300}, size_t{615}}) {
    SCOPED_TRACE(cut);
    DecodedImage image;
    EXPECT_FALSE(decodeJpegBytes(image, whole.data(), cut));
    EXPECT_EQ(image.width, 0);
  }
  int32_t previous = 0;
  for (size_t cut : {size_t{700}, size_t{2000}, whole.size() / 2, size_t{4500}, whole.size() - 2}) {
    SCOPED_TRACE(cut);
    DecodedImage image;
    ASSERT_TRUE(decodeJpegBytes(image, whole.data(), cut));
    ASSERT_EQ(image.width, full.width);
    ASSERT_EQ(image.height, full.height);
    const int32_t rows = sameRows(image);
    // Each longer cut must keep at least as many correct rows as the shorter cut before it.
    EXPECT_GE(rows, previous) << "more data, more of the picture";
    if (cut > 700) {
      EXPECT_GT(rows, 0);
    }
    previous = rows;
  }
  // The last cut drops only the final 2 bytes, yet every row matches the full decode.
  EXPECT_EQ(previous, full.height) << "only the end-of-image marker was missing";
}

// The two kinds of name every loader hands over: disk paths and memory files.
TEST(ImageFiles, DecodeFromDiskAndMemoryFilesInTheCallersOrder) {
  test::TemporaryFiles files;
  BmpFile bmp;
  bmp.rows = {3, 2, 1, 0};
  const Bytes jpeg = test::readWholeFile(test::sharedCorpora() / "jpeg" / "testorig.jpg");
  struct Source {
    const char* name;
    Bytes bytes;
    Rgba firstPixel;
  };
  const Source sources[] = {{"a.bmp", bmp.bytes(), {1, 2, 3, 255}},
                            {"b.png", twoPixelPng(false), keyed},
                            {"c.jpg", jpeg, {}}};
  for (const Source& s : sources) {
    SCOPED_TRACE(s.name);
    const std::string onDisk = files.write(s.name, s.bytes);
    const SharedBlock block = std::make_shared<const MemoryBlock>(s.bytes);  // alive while named
    const std::string inMemory = registerMemoryFile(block);
    for (const std::string& name : {onDisk, inMemory}) {
      DecodedImage image;
      ASSERT_TRUE(decodeAnyImage(image, name.c_str(), spriteKey)) << name;
      // An empty expected colour, as for the JPEG, skips the pixel check.
      if (s.firstPixel != Rgba{}) {
        EXPECT_EQ(pixelAt(image, 0, 0), s.firstPixel);
      }
    }
  }
  DecodedImage image;
  EXPECT_TRUE(decodeBmp(image, files.write("d.bmp", bmp.bytes()).c_str(), noColourKey));
  // decodePng does not fall back to other formats, so BMP bytes fail whatever the extension says.
  EXPECT_FALSE(decodePng(image, files.write("e.bmp", bmp.bytes()).c_str(), noColourKey));
  EXPECT_TRUE(decodeJpeg(image, files.write("f.jpg", jpeg).c_str()));
  EXPECT_FALSE(decodeAnyImage(image, files.write("notes.txt", {'n', 'o', 't', 'e', 's'}).c_str(), spriteKey));
  // A name that does not exist, and an existing empty file, both fail.
  EXPECT_FALSE(decodeAnyImage(image, (std::string(files.write("x", {})) + "-missing").c_str(), spriteKey));
  EXPECT_FALSE(decodeAnyImage(image, files.write("empty.png", {}).c_str(), spriteKey));
}

}  // namespace
}  // namespace vxl
