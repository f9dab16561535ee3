// The mixer alone, pulled by hand the way the device thread pulls it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/mixer.h"

namespace vxl {
namespace {

// Levels are hundredths of a decibel, giving a gain of 10^(level / 2000): -5000 gives 10^-2.5 and
// -10000 gives 1e-5. A pan of 1000 lowers only the left by that much more, so -2000 with 1000
// gives left 10^-1.5 and right 0.1.
TEST(VolumePanGains, FollowTheDecibelLaw) {
  struct Case {
    int32_t volume, pan;
    double left, right;
  } cases[] = {
      {0, 0, 1, 1},
      {-5000, 0, std::pow(10, -2.5), std::pow(10, -2.5)},
      {-10000, 0, 1e-5, 1e-5},
      {0, -10000, 1, 1e-5},
      {0, 10000, 1e-5, 1},
      {-2000, 1000, 0.1 * std::pow(10, -0.5), 0.1},
      {-20000, -20000, 1e-5, 1e-10},  // beyond the ends: taken at the ends
  };
  for (const Case& c : cases) {
    float left, right;
    volumePanGains(c.volume, c.pan, left, right);
    EXPECT_NEAR(left, c.left, c.left * 1e-5) << c.volume << " " << c.pan;
    EXPECT_NEAR(right, c.right, c.right * 1e-5) << c.volume << " " << c.pan;
  }
}

class MixerTest : public ::testing::Test {
 protected:
  std::vector<int16_t> pull(int frames) {
    // Filled with -1 so that any sample the mixer leaves unwritten stands out.
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, -1);
    mixer.mix(out.data(), frames);
    return out;
  }
  Mixer mixer{8, 16};
};

TEST_F(MixerTest, VoicesPlayOnceAndSumWithSaturation) {
  // Two loud voices sum to 60000 and the quiet one adds -1000 on the left, still far beyond 32767.
  const std::vector<int16_t> loud(20 * 2, 30000), quiet(10 * 2, -1000);
  mixer.start(0, loud.data(), 20, 1, 1);
  mixer.start(1, loud.data(), 20, 1, 1);
  mixer.start(2, quiet.data(), 10, 1, 0.5f);
  // 40 frames pulled in chunks of 16: the sum saturates instead of wrapping.
  const std::vector<int16_t> out = pull(40);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[2 * 10], 32767);
  EXPECT_EQ(out[2 * 19 + 1], 32767);
  // Every voice has ended by frame 20, so the rest of the pull is silence.
  EXPECT_EQ(out[2 * 20], 0);
  EXPECT_EQ(out[2 * 39 + 1], 0);
  for (int voice : {0, 1, 2}) EXPECT_FALSE(mixer.playing(voice));

  // The last two arguments scale left and right, so the quiet voice alone gives -1000 and -500.
  mixer.start(2, quiet.data(), 10, 1, 0.5f);
  const std::vector<int16_t> alone = pull(1);
  EXPECT_EQ(alone[0], -1000);
  EXPECT_EQ(alone[1], -500);
  // Gains of -1 invert both loud voices, and their -60000 saturates at -32768.
  mixer.start(3, loud.data(), 20, -1, -1);
  mixer.start(4, loud.data(), 20, -1, -1);
  EXPECT_EQ(pull(1)[0], -32768);
}

TEST_F(MixerTest, StopRewindsAndDetachForgets) {
  std::vector<int16_t> ramp;
  // Frame i holds i on both channels, so a sample shows how far the voice has played.
  for (int16_t i = 1; i <= 40; ++i) ramp.insert(ramp.end(), {i, i});
  mixer.start(0, ramp.data(), 40, 1, 1);
  EXPECT_TRUE(mixer.playing(0));
  // Index 4 is the left sample of the third frame.
  EXPECT_EQ(pull(3)[4], 3);
  mixer.stop(0);
  EXPECT_FALSE(mixer.playing(0));
  EXPECT_EQ(pull(1)[0], 0);
  mixer.start(0, ramp.data(), 40, 1, 1);
  EXPECT_EQ(pull(1)[0], 1);  // from the start again
  mixer.detach(0);
  EXPECT_FALSE(mixer.playing(0));
  EXPECT_EQ(pull(1)[0], 0);
  mixer.start(0, nullptr, 40, 1, 1);  // nothing to play: not playing
  EXPECT_FALSE(mixer.playing(0));
}

}  // namespace
}  // namespace vxl
