// The WAV reader: which files it takes, where it finds the samples, and the
// frames it makes of them for the device.

#include <gtest/gtest.h>

#include "files/memory_files.h"
#include "sound/sound_device.h"
#include "sound/wav_reader.h"
#include "wav_builder.h"

namespace vxl::test {
namespace {

// Eight bytes of 16-bit data: four mono frames, or two stereo frames when a case sets two
// channels.
Bytes fourSamples() { return pcm16({100, -100, 200, -200}); }

// Only whether parseWav accepts the bytes; the layout it fills is thrown away.
bool parses(const Bytes& file) {
  WavLayout layout;
  return parseWav(file.data(), file.size(), layout);
}

// Parses, then converts to the device rate as interleaved stereo; failures are EXPECTs, so the
// test goes on with whatever frames holds, possibly empty, and callers check its size themselves.
std::vector<int16_t> framesOf(const Bytes& file) {
  WavLayout layout;
  std::vector<int16_t> frames;
  EXPECT_TRUE(parseWav(file.data(), file.size(), layout));
  EXPECT_TRUE(convertWav(layout, kDeviceRate, frames));
  return frames;
}

// Every case uses the default format, mono 16-bit at 22050 Hz, so one set of expectations fits
// all; they differ only in which chunks surround fmt and data, where they sit and whether odd
// bodies are padded.
TEST(WavReader, FindsFormatAndSamplesPastOtherChunks) {
  const Bytes samples = fourSamples();
  const Bytes list = chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 3, 0, 0, 0, 'a', 'b', 0});
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"plain", wav({}, samples)},
      {"LIST before fmt, fact before data",
       riff({list, chunk("fmt ", fmtBody({})), chunk("fact", {4, 0, 0, 0}), chunk("data", samples)})},
      {"odd-sized chunks with their pad byte",
       riff({chunk("LIST", {1, 2, 3}), chunk("fmt ", fmtBody({})), chunk("bext", Bytes(601, 7)),
             chunk("data", samples)})},
      {"odd-sized chunk without its pad byte",
       riff({chunk("LIST", {1, 2, 3}, false), chunk("fmt ", fmtBody({})), chunk("data", samples)})},
      {"longer fmt chunk", riff({chunk("fmt ", [] { Bytes b = fmtBody({}); put16(b, 0); return b; }()),
                                 chunk("data", samples)})},
      {"trailing chunks after data", riff({chunk("fmt ", fmtBody({})), chunk("data", samples), chunk("id3 ", {1})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavLayout layout;
    // The memcmp checks that data points at the sample bytes themselves, not at a chunk header or
    // pad byte a wrong skip would land on.
    ASSERT_TRUE(parseWav(c.file.data(), c.file.size(), layout));
    EXPECT_EQ(layout.channels, 1);
    EXPECT_EQ(layout.sampleRate, 22050u);
    ASSERT_EQ(layout.dataSize, samples.size());
    EXPECT_EQ(0, std::memcmp(layout.data, samples.data(), samples.size()));
  }
}

// Each file differs from a playable one in one respect; byte 8 is where the WAVE form type starts.
TEST(WavReader, RefusesWhatIsNotPlayable) {
  const Bytes samples = fourSamples();
  const Bytes good = wav({}, samples);
  // The format is the only change, so each withFormat case tests one field of the fmt chunk.
  auto withFormat = [&](WavFormat f) { return wav(f, samples); };
  // Keeps the first n bytes: 14 of the 16-byte plain fmt body drops the bits field, and 30 of the
  // 40-byte extensible body keeps the sub-format tag but only 4 bytes of the 14 after it.
  auto cut = [](Bytes bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)); };
  Bytes notRiff = good;
  notRiff[0] = 'X';
  Bytes notWave = good;
  notWave[8] = 'X';
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"header only", Bytes(good.begin(), good.begin() + 12)},
      {"not RIFF", notRiff},
      {"not WAVE", notWave},
      {"no fmt chunk", riff({chunk("data", samples)})},
      {"data before fmt", riff({chunk("data", samples), chunk("fmt ", fmtBody({}))})},
      {"no data chunk", riff({chunk("fmt ", fmtBody({})), chunk("fact", {0, 0, 0, 0})})},
      {"short fmt chunk", riff({chunk("fmt ", cut(fmtBody({}), 14)), chunk("data", samples)})},
      {"ADPCM tag", withFormat({.tag = 2})},
      {"mu-law tag", withFormat({.tag = 7, .bits = 8})},
      {"12-bit PCM", withFormat({.bits = 12})},
      {"64-bit float", withFormat({.tag = 3, .bits = 64})},
      {"16-bit float", withFormat({.tag = 3, .bits = 16})},
      {"no channels", withFormat({.channels = 0, .blockAlign = 2})},
      {"block align 0", withFormat({.blockAlign = 0})},
      {"block align off", withFormat({.channels = 2, .blockAlign = 2})},
      {"rate 0", withFormat({.rate = 0})},
      {"rate too high", withFormat({.rate = 400000})},
      {"data larger than the file", riff({chunk("fmt ", fmtBody({})), chunk("data", samples, true, 9)})},
      {"data size 4 GB", riff({chunk("fmt ", fmtBody({})), chunk("data", samples, true, 0xFFFFFFFF)})},
      {"no whole frame", wav({.channels = 2}, pcm16({1}))},
      {"extensible, ADPCM sub-format", riff({chunk("fmt ", extensibleFmtBody({}, 2)), chunk("data", samples)})},
      {"extensible, fmt chunk cut short",
       riff({chunk("fmt ", cut(extensibleFmtBody({}, 1), 30)), chunk("data", samples)})},
  };
  // The name is streamed with each failure, since a single loop reports every case.
  for (const Case& c : cases) EXPECT_FALSE(parses(c.file)) << c.name;
}

// Each prefix lives in its own vector of exactly n bytes, so a read past the prefix leaves its
// allocation; every prefix short of the whole file must be refused, including those that end
// inside the data chunk.
TEST(WavReader, EveryPrefixOfAFileIsReadSafely) {
  const Bytes file = riff({chunk("LIST", {1, 2, 3}), chunk("fmt ", fmtBody({.channels = 2})),
                           chunk("fact", {4, 0, 0, 0}), chunk("data", pcm16(constant(8, 2, 1000)))});
  for (size_t n = 0; n < file.size(); ++n) {
    const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(parses(prefix)) << n;
  }
  EXPECT_TRUE(parses(file));
}

TEST(WavReader, ConvertsEveryPlayedEncodingToStereo16) {
  auto bytes = [](std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
  };
  // Each float goes in as its bit pattern, little-endian like the rest of the file.
  Bytes floats;
  for (float f : {0.5f, -0.25f}) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put32(floats, u);
  }
  struct Case {
    const char* name;
    Bytes file;
    std::vector<int16_t> expected;  // the first frame, left and right
  } cases[] = {
      {"8-bit mono", wav({.bits = 8}, bytes({128 + 64, 128 + 64})), {16384, 16384}},
      {"16-bit mono", wav({}, pcm16({-1000, -1000})), {-1000, -1000}},
      {"16-bit stereo", wav({.channels = 2}, pcm16({1000, -3000})), {1000, -3000}},
      {"24-bit stereo", wav({.channels = 2, .bits = 24}, bytes({0, 0, 0x20, 0, 0, 0xE0})), {8192, -8192}},
      {"32-bit stereo", wav({.channels = 2, .bits = 32}, bytes({0, 0, 0, 0x20, 0, 0, 0, 0xE0})), {8192, -8192}},
      {"32-bit float stereo", wav({.tag = 3, .channels = 2, .bits = 32}, floats), {16384, -8192}},
      {"extensible PCM", riff({chunk("fmt ", extensibleFmtBody({.channels = 2}, 1)), chunk("data", pcm16({7, 9}))}),
       {7, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int16_t> frames = framesOf(c.file);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_NEAR(frames[0], c.expected[0], 1);
    EXPECT_NEAR(frames[1], c.expected[1], 1);
  }
}

// At 24 bits a zero low byte comes before each 16-bit value, so every sample keeps the same top 16
// bits and a frame is 18 bytes; 100 frames must give exactly 200 values, channels 1 and 2 only.
TEST(WavReader, MoreThanTwoChannelsPlayTheFirstTwo) {
  // Six channels, each frame holding 1000 x (channel + 1); the file's
  // block align steps from frame to frame.
  std::vector<int16_t> samples;
  for (int frame = 0; frame < 100; ++frame)
    for (int channel = 0; channel < 6; ++channel) samples.push_back(static_cast<int16_t>(1000 * (channel + 1)));
  for (int bits : {16, 24}) {
    SCOPED_TRACE(bits);
    Bytes data;
    for (int16_t s : samples) {
      if (bits == 24) data.push_back(0);
      put16(data, static_cast<uint16_t>(s));
    }
    const std::vector<int16_t> frames = framesOf(wav({.channels = 6, .bits = static_cast<uint16_t>(bits)}, data));
    ASSERT_EQ(frames.size(), 200u);
    for (size_t i = 0; i < frames.size(); i += 2) {
      ASSERT_EQ(frames[i], 1000) << i;
      ASSERT_EQ(frames[i + 1], 2000) << i;
    }
  }
}

TEST(WavReader, OtherRatesAreResampledToTheDeviceRate) {
  for (uint32_t rate : {11025u, 44100u, 8000u}) {
    SCOPED_TRACE(rate);
    // One second of the constant 500 at each rate.
    const std::vector<int16_t> frames = framesOf(wav({.rate = rate}, pcm16(constant(static_cast<int>(rate), 1, 500))));
    // One second in, one second out, give or take the resampler's edge.
    EXPECT_NEAR(static_cast<double>(frames.size() / 2), kDeviceRate, 32);
    // The middle value is checked, away from the edges where the resampler's output can fall short
    // of the level.
    EXPECT_NEAR(frames[frames.size() / 2], 500, 2);
  }
}

// The same two-frame stereo file is loaded by disk path and by its registered memory name, and
// both must give the four samples back unchanged.
TEST(WavReader, LoadsDiskAndMemoryFiles) {
  const Bytes file = wav({.channels = 2}, pcm16({1, 2, 3, 4}));
  const std::string path = ::testing::TempDir() + "vxl-sound-reader.wav";
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  auto block = std::make_shared<const MemoryBlock>(file);
  const std::string memoryName = registerMemoryFile(block);

  for (const std::string& name : {path, memoryName}) {
    std::vector<int16_t> frames;
    ASSERT_TRUE(loadWav(name, kDeviceRate, frames)) << name;
    EXPECT_EQ(frames, (std::vector<int16_t>{1, 2, 3, 4}));
  }
  std::vector<int16_t> frames;
  // A missing disk file fails and leaves nothing usable.
  EXPECT_FALSE(loadWav(path + ".missing", kDeviceRate, frames));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vxl::test
