#pragma once
// The runtime's sound device and table on SDL's disk audio driver, which
// writes the mixed output to a file in real time, and helpers to read the
// output back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <vxl/sound.h>

#include "core/runtime_state.h"
#include "platform/clock.h"
#include "sound/sound_device.h"
#include "wav_builder.h"

namespace vxl::test {

// A stretch of output frames [begin, end).
struct Span {
  size_t begin = 0, end = 0;
  size_t size() const { return end - begin; }
};

class CapturedOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("vxl-sound-" + std::string(info->name()) + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
    setenv("SDL_AUDIODRIVER", driver(), 1);
    setenv("SDL_DISKAUDIOFILE", (folder_ / "output.raw").c_str(), 1);
    runtime.sound = new SoundDevice();
    runtime.samples = new SoundTable();
    opened_ = runtime.sound->open(nullptr);
  }
  void TearDown() override {
    release();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  virtual const char* driver() const { return "disk"; }

  // The shutdown order: every sound, then the device.
  static void release() {
    delete runtime.samples;
    runtime.samples = nullptr;
    delete runtime.sound;
    runtime.sound = nullptr;
  }

  std::string file(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(folder_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return (folder_ / name).string();
  }
  // Loads a 22,050 Hz stereo sound of the given samples.
  bool load(double sound, const std::vector<int16_t>& stereo, double copies = 1) {
    return loadSound(file("s" + std::to_string(static_cast<int>(sound)) + ".wav",
                          wav({.channels = 2}, pcm16(stereo))).c_str(),
                     sound, copies);
  }

  static void sleep(int milliseconds) { platform::sleepMilliseconds(milliseconds); }
  // Waits until the channel has finished (at most `limit` ms), then for two
  // more device buffers so that what follows is apart from it.
  static void waitFor(double channel, int limit = 3000) {
    for (int waited = 0; soundPlaying(channel) && waited < limit; waited += 5) sleep(5);
    ASSERT_FALSE(soundPlaying(channel)) << "still playing after " << limit << " ms";
    sleep(60);
  }

  // Closes the device and returns every frame it wrote, interleaved stereo.
  std::vector<int16_t> recording() {
    release();
    std::ifstream in(folder_ / "output.raw", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> frames(bytes.size() / 4 * 2);
    std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
    return frames;
  }

  // The stretches where either channel is not silent, apart from each other
  // by at least `gap` silent frames.
  static std::vector<Span> bursts(const std::vector<int16_t>& out, size_t gap = 200) {
    std::vector<Span> found;
    const size_t frames = out.size() / 2;
    size_t lastSound = 0;
    for (size_t f = 0; f < frames; ++f) {
      if (out[2 * f] == 0 && out[2 * f + 1] == 0) continue;
      if (found.empty() || f - lastSound > gap) found.push_back({f, f + 1});
      found.back().end = f + 1;
      lastSound = f;
    }
    return found;
  }

  static double rms(const std::vector<int16_t>& out, Span span, int channel) {
    double sum = 0;
    for (size_t f = span.begin; f < span.end; ++f) sum += double(out[2 * f + channel]) * out[2 * f + channel];
    return span.size() ? std::sqrt(sum / span.size()) : 0;
  }
  static int peak(const std::vector<int16_t>& out, Span span, int channel) {
    int most = 0;
    for (size_t f = span.begin; f < span.end; ++f) most = std::max(most, std::abs(int(out[2 * f + channel])));
    return most;
  }

  std::filesystem::path folder_;
  bool opened_ = false;
};

}  // namespace vxl::test
