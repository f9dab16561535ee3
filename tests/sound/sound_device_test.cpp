// The sound commands end to end: sounds loaded from WAV files, played on the
// device and read back from what the disk audio driver wrote.

#include <cmath>

#include "captured_output.h"
#include "files/memory_files.h"

namespace vxl::test {
namespace {

class SoundOutput : public CapturedOutput {
 protected:
  void SetUp() override {
    CapturedOutput::SetUp();
    ASSERT_TRUE(opened_) << "the disk audio driver did not open";
  }
};

std::vector<int16_t> stereoSine(double seconds, double amplitude) {
  std::vector<int16_t> out;
  for (int16_t s : sine(440, kDeviceRate, seconds, amplitude)) out.insert(out.end(), {s, s});
  return out;
}

TEST_F(SoundOutput, ToneComesOutAtItsPitchAndLength) {
  // A quarter second of 440 Hz, mono at 44,100 Hz: converted in rate and channels.
  const Bytes tone = wav({.rate = 44100}, pcm16(sine(440, 44100, 0.25, 20000)));
  ASSERT_TRUE(loadSound(file("tone.wav", tone).c_str(), 1, 1));
  const double channel = playSound(1, 0, 1);
  EXPECT_EQ(channel, 256);
  waitFor(channel);

  const std::vector<int16_t> out = recording();
  const std::vector<Span> found = bursts(out);
  ASSERT_EQ(found.size(), 1u);
  const Span tone0 = found[0];
  EXPECT_NEAR(double(tone0.size()), 0.25 * kDeviceRate, 0.01 * 0.25 * kDeviceRate);
  // Pitch from the first and last rising zero crossings of the left channel.
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t f = tone0.begin + 1; f < tone0.end; ++f) {
    const double a = out[2 * (f - 1)], b = out[2 * f];
    if (a < 0 && b >= 0) {
      const double at = f - 1 + a / (a - b);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  ASSERT_GT(crossings, 100);
  EXPECT_NEAR((crossings - 1) * kDeviceRate / (last - first), 440.0, 440.0 * 0.002);
  for (size_t f = tone0.begin; f < tone0.end; ++f) ASSERT_EQ(out[2 * f], out[2 * f + 1]) << f;
  EXPECT_NEAR(peak(out, tone0, 0), 20000, 400);
}

TEST_F(SoundOutput, VolumeAndPanFollowTheDecibelLaw) {
  const double attenuated = std::pow(10.0, -2.5);  // 50 dB down
  struct Case {
    double pan, volume;
    double left, right;  // gain on each channel
  } cases[] = {
      {0, 1, 1, 1},
      {0, 0.5, attenuated, attenuated},
      {0, 2, 1, 1},  // taken as 1
      {-1, 1, 1, 0},
      {-3, 1, 1, 0},  // taken as -1
      {1, 1, 0, 1},
      {0.5, 1, attenuated, 1},
  };
  ASSERT_TRUE(load(2, stereoSine(0.1, 20000)));
  for (const Case& c : cases) waitFor(playSound(2, c.pan, c.volume));

  const std::vector<int16_t> out = recording();
  const std::vector<Span> found = bursts(out);
  ASSERT_EQ(found.size(), std::size(cases));
  const double full = rms(out, found[0], 0);
  EXPECT_NEAR(full, 20000 / std::sqrt(2.0), 100);
  for (size_t i = 0; i < found.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "pan " << c.pan << " volume " << c.volume);
    for (int channel : {0, 1}) {
      const double gain = channel == 0 ? c.left : c.right;
      if (gain == 0)
        EXPECT_EQ(peak(out, found[i], channel), 0) << "channel " << channel;
      else
        EXPECT_NEAR(rms(out, found[i], channel) / full, gain, gain * 0.01) << "channel " << channel;
    }
  }
}

TEST_F(SoundOutput, OverlappingCopiesSumAndSaturate) {
  struct Case {
    int16_t level, overlap;
  } cases[] = {{1000, 2000}, {20000, 32767}, {-20000, -32768}};
  for (const Case& c : cases) {
    ASSERT_TRUE(load(3, constant(kDeviceRate / 4, 2, c.level), 2));
    const double first = playSound(3, 0, 1);
    sleep(80);
    const double second = playSound(3, 0, 1);
    EXPECT_EQ(first, 3 * 256 + 0);
    EXPECT_EQ(second, 3 * 256 + 1);
    waitFor(second);
  }
  const std::vector<int16_t> out = recording();
  const std::vector<Span> found = bursts(out);
  ASSERT_EQ(found.size(), std::size(cases));
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(cases[i].level);
    int single = 0, both = 0, other = 0;
    for (size_t f = found[i].begin; f < found[i].end; ++f) {
      const int16_t v = out[2 * f];
      (v == cases[i].level ? single : v == cases[i].overlap ? both : other)++;
    }
    EXPECT_EQ(other, 0);
    EXPECT_GT(single, 1000);  // the 80 ms before and after the overlap
    EXPECT_GT(both, 3000);
  }
}

TEST_F(SoundOutput, CopiesRotateAsPlaysComeIn) {
  // Five plays in a row of a one-second sound of level 100 loaded with
  // `copies`: the copy each play gets (-1: not played), and the level while
  // they all play (one copy per 100: restarted copies do not add up).
  struct Case {
    double copies;
    int copiesUsed[5];
    int level;
  } cases[] = {
      {0, {0, -1, -1, -1, -1}, 100},  // 0 copies: taken as 1
      {1, {0, -1, -1, -1, -1}, 100},
      {2, {0, 1, 0, 1, 0}, 200},
      {3, {0, 1, 2, 0, 1}, 300},  // the fourth restarts the copy after the current one
      {9, {0, 1, 2, 3, 0}, 400},  // 9 copies: taken as 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copies);
    ASSERT_TRUE(load(4, constant(kDeviceRate, 2, 100), c.copies));
    for (int play = 0; play < 5; ++play) {
      const int copy = c.copiesUsed[play];
      EXPECT_EQ(playSound(4, 0, 1), copy < 0 ? -1 : 4 * 256 + copy) << "play " << play;
    }
    sleep(80);
    // The first copy played on through the refused plays.
    EXPECT_TRUE(soundPlaying(4 * 256));
    stopAllSounds();
    sleep(60);
  }
  const std::vector<int16_t> out = recording();
  const std::vector<Span> found = bursts(out);
  ASSERT_EQ(found.size(), std::size(cases));
  for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(peak(out, found[i], 0), cases[i].level) << cases[i].copies;
}

TEST_F(SoundOutput, StopAllSilencesEverythingAtOnceAndRewinds) {
  std::vector<int16_t> ramp;
  for (int f = 1; f <= kDeviceRate; ++f) ramp.insert(ramp.end(), {int16_t(f), int16_t(f)});
  ASSERT_TRUE(load(5, ramp));
  ASSERT_TRUE(load(6, constant(kDeviceRate, 2, 5000)));
  const double left = playSound(5, -1, 1), right = playSound(6, 1, 1);
  sleep(150);
  stopAllSounds();
  EXPECT_FALSE(soundPlaying(left));
  EXPECT_FALSE(soundPlaying(right));
  sleep(100);
  waitFor(playSound(5, -1, 1));

  const std::vector<int16_t> out = recording();
  const std::vector<Span> found = bursts(out);
  ASSERT_EQ(found.size(), 2u);
  const Span stopped = found[0];
  EXPECT_LT(stopped.size(), size_t(kDeviceRate / 2));
  // Both end on the same frame, at full level to the last.
  EXPECT_EQ(out[2 * (stopped.end - 1) + 1], 5000);
  EXPECT_GT(out[2 * (stopped.end - 1)], 1000);
  // Played again from its first frame.
  EXPECT_EQ(out[2 * found[1].begin], 1);
  EXPECT_EQ(found[1].size(), size_t(kDeviceRate));
}

TEST_F(SoundOutput, PlayingTurnsFalseWhenACopyHasFinished) {
  ASSERT_TRUE(load(7, constant(kDeviceRate / 20, 2, 100), 2));  // 50 ms
  const double channel = playSound(7, 0, 1);
  const double start = platform::tickCount();
  EXPECT_TRUE(soundPlaying(channel));
  while (soundPlaying(channel) && platform::tickCount() - start < 2000) sleep(1);
  EXPECT_FALSE(soundPlaying(channel));
  EXPECT_GE(platform::tickCount() - start, 40);
  EXPECT_FALSE(soundPlaying(channel + 1));  // the other copy never played
}

TEST_F(SoundOutput, SoundNumbersOutsideTheReachableRange) {
  ASSERT_TRUE(load(300, constant(kDeviceRate, 2, 100), 2));  // into sound 255
  EXPECT_EQ(runtime.samples->records[255].copyCount, 2);
  EXPECT_EQ(runtime.samples->records[300 % kSoundRecords].copyCount, 0);
  EXPECT_EQ(playSound(300, 0, 1), 255 * 256 + 0);
  EXPECT_EQ(playSound(255, 0, 1), 255 * 256 + 1);
  EXPECT_TRUE(soundPlaying(255 * 256 + 1));
  EXPECT_FALSE(soundPlaying(255 * 256 + 2));  // a copy the sound does not have

  // Negative numbers and channels beyond sound 255 do nothing.
  EXPECT_FALSE(load(-1, constant(100, 2, 100)));
  EXPECT_EQ(playSound(-1, 0, 1), -1);
  EXPECT_EQ(playSound(-1e12, 0, 1), -1);
  for (double channel : {-1.0, -256.0, 256.0 * 256, 300.0 * 256, 1e12}) EXPECT_FALSE(soundPlaying(channel)) << channel;
  EXPECT_EQ(playSound(0, 0, 1), -1);  // never loaded
}

TEST_F(SoundOutput, FailedLoadsLeaveTheSoundEmpty) {
  ASSERT_TRUE(load(8, constant(kDeviceRate, 2, 100)));
  const double channel = playSound(8, 0, 1);
  EXPECT_TRUE(soundPlaying(channel));
  Bytes broken = wav({.channels = 2}, pcm16({1, 2}));
  broken[8] = 'X';
  EXPECT_FALSE(loadSound(file("broken.wav", broken).c_str(), 8, 2));
  EXPECT_FALSE(soundPlaying(channel));  // stopped and released by the new load
  EXPECT_EQ(runtime.samples->records[8].copyCount, 0);
  EXPECT_EQ(playSound(8, 0, 1), -1);
  EXPECT_FALSE(loadSound((folder_ / "missing.wav").c_str(), 8, 1));
  EXPECT_EQ(playSound(8, 0, 1), -1);

  // A memory file (an unpacked pack entry) loads like a disk file.
  auto block = std::make_shared<const MemoryBlock>(wav({}, pcm16({5, 5})));
  EXPECT_TRUE(loadSound(registerMemoryFile(block).c_str(), 8, 1));
  EXPECT_EQ(playSound(8, 0, 1), 8 * 256);
}

// Without an audio device nothing plays and nothing fails loudly.
class NoDevice : public CapturedOutput {
 protected:
  const char* driver() const override { return "no-such-driver"; }
};

TEST_F(NoDevice, LoadsStayEmptyAndPlaysReturnMinusOne) {
  EXPECT_FALSE(opened_);
  EXPECT_FALSE(runtime.sound->available());
  EXPECT_FALSE(load(1, constant(100, 2, 100), 2));
  EXPECT_EQ(runtime.samples->records[1].copyCount, 0);
  EXPECT_EQ(playSound(1, 0, 1), -1);
  EXPECT_FALSE(soundPlaying(256));
  stopAllSounds();
}

}  // namespace
}  // namespace vxl::test
