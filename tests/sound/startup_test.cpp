// The sound device inside the whole runtime: a user program started in a
// child process with and without an audio device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/process.h"
#include "wav_builder.h"

namespace vxl::test {
namespace {

namespace fs = std::filesystem;

// What one child run of the probe left behind: its exit code, its "key: value" lines as a map, its
// whole standard output for failure messages, and the text of the ErrorLog.txt it wrote into the
// test folder.
struct ProbeRun {
  int exitCode = -1;
  std::map<std::string, std::string> reports;
  std::string output, log;
};

class SoundStartup : public ::testing::Test {
 protected:
  // Each test gets a fresh folder named after the test, emptied first so files from an earlier run
  // cannot satisfy the checks; it holds the tone the probe loads, one second of mono 16-bit at
  // 22050 Hz with peak 3000.
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder = fs::temp_directory_path() / ("vxl-sound-startup-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    // One second of a quiet 440 Hz tone.
    std::vector<int16_t> tone = sine(440, 22050, 1.0, 3000);
    std::ofstream(folder / "tone.wav", std::ios::binary) << [&] {
      const Bytes file = wav({}, pcm16(tone));
      return std::string(file.begin(), file.end());
    }();
  }
  void TearDown() override { fs::remove_all(folder); }

  // The driver name goes to SDL_AUDIODRIVER; with the disk driver the mixed samples are written to
  // output.raw in the test folder, which TearDown removes with everything else.
  ProbeRun run(const char* driver) {
    const platform::ProcessResult result =
        platform::runProcess({PROBE_PATH},
                             {{"PROBE_WAV", (folder / "tone.wav").string()},
                              {"TMPDIR", folder.string()},
                              {"VXL_NO_MESSAGE_BOX", "1"},
                              {"SDL_AUDIODRIVER", driver},
                              {"SDL_DISKAUDIOFILE", (folder / "output.raw").string()}},
                             30);
    ProbeRun probe;
    probe.exitCode = result.exitCode;
    probe.output = result.output;
    std::istringstream lines(result.output);
    // Only lines holding ": " become reports, split at the first one; a key printed twice keeps
    // its last value, and at() in the tests throws if the probe never printed a key.
    for (std::string line; std::getline(lines, line);) {
      const size_t colon = line.find(": ");
      if (colon != std::string::npos) probe.reports[line.substr(0, colon)] = line.substr(colon + 2);
    }
    std::ifstream in(folder / "ErrorLog.txt", std::ios::binary);
    probe.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return probe;
  }

  fs::path folder;
};

// Both runs must log exactly this, CRLF line ends included, so running without an audio device may
// not add a single line.
const std::string kNormalLog = "Init GFX\r\nOpenGL Software Emulation\r\nInit Finalized\r\nShut down VXL\r\n";

TEST_F(SoundStartup, PlaysThroughTheDeviceOpenedAtStartUp) {
  const ProbeRun probe = run("disk");
  EXPECT_EQ(probe.exitCode, 0) << probe.output;
  EXPECT_EQ(probe.reports.at("loaded"), "1") << probe.output;
  // Channels are sound x 256 + copy, so sound 0, loaded with two copies, gives 0 to the first play
  // and 1 to the second.
  EXPECT_EQ(probe.reports.at("channel"), "0");
  // A new screen mode leaves the sound playing on the same device.
  EXPECT_EQ(probe.reports.at("playing after set screen"), "1");
  EXPECT_EQ(probe.reports.at("second channel"), "1");
  EXPECT_EQ(probe.reports.at("finished"), "1");
  EXPECT_EQ(probe.log, kNormalLog);

  std::ifstream in(folder / "output.raw", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The raw file holds interleaved 16-bit samples in host byte order; an odd trailing byte is
  // dropped by the halving.
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  size_t first = samples.size(), last = 0;
  int loudest = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    first = std::min(first, i);
    last = i;
    loudest = std::max(loudest, std::abs(int(samples[i])));
  }
  // If no sample is nonzero, first stays at samples.size() and last at 0, so this stops the test
  // before the frame-length check subtracts them; halving that difference turns interleaved
  // samples into frames.
  ASSERT_LT(first, last);
  EXPECT_GE(loudest, 2900);
  // The second copy started 200 ms after the first and ended after it.
  EXPECT_GT((last - first) / 2, size_t(22050 * 1.15));
}

// With a driver that cannot open, the probe still exits with 0: the load reports 0, the play -1,
// and finished is 1 because neither channel plays.
TEST_F(SoundStartup, RunsOnWithoutAnAudioDevice) {
  const ProbeRun probe = run("no-such-driver");
  EXPECT_EQ(probe.exitCode, 0) << probe.output;
  EXPECT_EQ(probe.reports.at("loaded"), "0") << probe.output;
  EXPECT_EQ(probe.reports.at("channel"), "-1");
  EXPECT_EQ(probe.reports.at("playing after set screen"), "0");
  EXPECT_EQ(probe.reports.at("finished"), "1");
  EXPECT_EQ(probe.log, kNormalLog);
}

}  // namespace
}  // namespace vxl::test
