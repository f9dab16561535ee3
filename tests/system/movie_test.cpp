/*
 * Generates three short test movies and a file that cannot be decoded, then checks full-screen
 * playback, skipping by key or mouse, looping, background movies and shutdown against one window
 * shared by the whole suite. SetUpTestSuite creates the movies with the ffmpeg command line and
 * opens the renderer and input devices once. Before each test, SetUp installs capturePicture as
 * the movie picture observer. capturePicture copies the back buffer into the global pictures list
 * and then calls the test's onPicture hook with a running count, which lets a test inject input at
 * a chosen picture. The shutdown test is defined last because it leaves the suite without a
 * renderer.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <vxl/core.h>
#include <vxl/system.h>

#include "core/errors.h"
#include "core/frame_clock.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "input/input_devices.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/input_events.h"
#include "platform/input_injection.h"
#include "platform/video.h"
#include "system/movie.h"

namespace {

namespace fs = std::filesystem;

// Window size in pixels; every read-back buffer and every position that at() computes depends on
// these two values.
constexpr int kWidth = 320, kHeight = 240;

// Adding the process id keeps concurrent runs of the test binary apart; TearDownTestSuite removes
// the whole folder.
fs::path movieFolder() { return fs::temp_directory_path() / ("vxl_movies_" + std::to_string(getpid())); }

// FFmpeg's test pictures (160 x 90, so fitted into 320 x 240 they fill the
// width and leave black bands above and below) in H.264 in MP4.
void makeMovie(const std::string& name, double seconds, bool withSound) {
  // testsrc2 supplies moving pictures at 25 per second for the given duration, so a 1.2 s movie
  // has about 30 pictures.
  std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=160x90:rate=25:duration=" +
                        std::to_string(seconds);
  // A second lavfi input supplies a sine tone, which is encoded as AAC; only short.mp4 asks for
  // it, so it is the only movie with sound.
  if (withSound) command += " -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) + " -c:a aac";
  command += " -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + (movieFolder() / name).string() + "'";
  // Inside a void helper, ASSERT_EQ returns only from this function, so SetUpTestSuite carries on
  // after a failed encode; the command text is printed to help with the diagnosis.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Captures are capped at 40 to bound memory: 40 × 320 × 240 × 4 bytes is 12,288,000 bytes.
std::vector<std::vector<uint8_t>> pictures;
// Counts every picture, including those past the cap; onPicture receives this value, which starts
// at 1.
int pictureCount = 0;
std::function<void(int)> onPicture;

void capturePicture() {
  ++pictureCount;
  if (pictures.size() < 40) {
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    // A pack alignment of 1 keeps the rows tightly packed, which the offset arithmetic in at()
    // relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    pictures.push_back(std::move(pixels));
  }
  // Runs after the count and capture, so a hook that fires at n == 5 sees the fifth picture
  // already stored.
  if (onPicture) onPicture(pictureCount);
}

// GL rows count from the bottom.
const uint8_t* at(const std::vector<uint8_t>& picture, int x, int yFromTop) {
  // Flips to GL's bottom-up rows; for example, yFromTop 0 selects GL row 239, at byte offset (239
  // × 320 + x) × 4.
  return &picture[((kHeight - 1 - yFromTop) * kWidth + x) * 4];
}
// Alpha is ignored, and the threshold of 8 lets near-black codec noise count as black.
bool black(const uint8_t* p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }

class MovieTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::create_directories(movieFolder());
    makeMovie("short.mp4", 1.2, true);
    makeMovie("long.mp4", 6, false);
    makeMovie("tiny.mp4", 0.2, false);
    // 4096 bytes of 'x' under an .mp4 name give a file that exists but holds no valid container.
    std::ofstream(movieFolder() / "broken.mp4") << std::string(4096, 'x');

    auto* renderer = new vxl::OpenGLDodureda;
    ASSERT_TRUE(renderer->openWindow(kWidth, kHeight, 0, 60, 0));
    vxl::runtime.renderer = renderer;
    vxl::runtime.window = renderer->window;
    auto* input = new vxl::InputDevices;
    ASSERT_TRUE(input->initialise(renderer->window, false));
    vxl::runtime.input = input;
    vxl::runtime.autoPause = false;
    vxl::platform::raiseWindow(renderer->window);
    // Waits up to 200 × 5 ms, about 1 s, for focus while pumping events; SetUp then fails each
    // test if focus never arrived, because the injected keys and clicks target this window.
    for (int i = 0; i < 200 && !vxl::platform::isActiveWindow(renderer->window); ++i) {
      vxl::platform::pumpInputEvents();
      vxl::platform::sleepMilliseconds(5);
    }
  }
  static void TearDownTestSuite() {
    // Closes any background movie while the renderer still exists, before the runtime objects are
    // deleted.
    vxl::closeBackgroundMovie();
    delete vxl::runtime.input;
    vxl::runtime.input = nullptr;
    delete vxl::runtime.renderer;
    vxl::runtime.renderer = nullptr;
    vxl::runtime.window = nullptr;
    fs::remove_all(movieFolder());
  }
  void SetUp() override {
    ASSERT_NE(vxl::runtime.renderer, nullptr);
    ASSERT_TRUE(vxl::platform::isActiveWindow(vxl::runtime.window)) << "the test window has no keyboard focus";
    pictures.clear();
    pictureCount = 0;
    onPicture = nullptr;
    // Each test starts with empty captures and no hook before playback begins.
    vxl::setMoviePictureObserver(capturePicture);
  }
  void TearDown() override {
    // Detaches the observer so movie code that runs after this test cannot write into the globals.
    vxl::setMoviePictureObserver(nullptr);
    onPicture = nullptr;
  }

  static std::string movie(const char* name) { return (movieFolder() / name).string(); }
  // Plays and returns the milliseconds it took.
  static double timedPlay(const std::string& file, double* result, bool looping = false) {
    const double start = vxl::now();
    *result = looping ? vxl::playMovieLooping(file.c_str()) : vxl::playMovie(file.c_str());
    return vxl::now() - start;
  }
  // Key code 30 is the key that the tests label A.
  static void key(int code, bool down) { vxl::platform::injectKey(vxl::runtime.window, code, down); }
  static void button(bool down) { vxl::platform::injectMouseButton(vxl::runtime.window, 0, down); }
};

TEST_F(MovieTest, DrawsChangingPicturesFittedAndCentred) {
  double result = -1;
  const double took = timedPlay(movie("short.mp4"), &result);
  EXPECT_EQ(result, 0);
  // The movie runs 1.2 s, so at least 1100 ms shows that playback was not cut short; the missing
  // 100 ms allows for timing slack.
  EXPECT_GE(took, 1100);  // played to its end
  // A busy machine skips pictures; a few are enough.
  ASSERT_GE(pictures.size(), 5u);
  // The tests use pictures[1] as the early sample and the last capture as the late one.
  const auto& first = pictures[1];
  const auto& later = pictures.back();
  // 160 x 90 doubled to 320 x 180, 30 rows of black above and below.
  for (int y : {0, 29, 211, 239}) {
    EXPECT_TRUE(black(at(first, 160, y))) << y;
    EXPECT_TRUE(black(at(later, 5, y))) << y;
  }
  int lit = 0, changed = 0;
  // Samples every fourth pixel in rows 31 to 207 and columns 0 to 316, giving 45 × 80 = 3600
  // samples, so lit > 3000 means more than 83% of the band is not black.
  for (int y = 31; y < 209; y += 4)
    for (int x = 0; x < kWidth; x += 4) {
      lit += !black(at(first, x, y));
      // Compares only RGB, the first 3 bytes, so alpha differences do not count as change.
      changed += std::memcmp(at(first, x, y), at(later, x, y), 3) != 0;
    }
  EXPECT_GT(lit, 3000);      // the picture covers the band
  EXPECT_GT(changed, 100);   // and moves
}

TEST_F(MovieTest, KeyPressSkips) {
  onPicture = [](int n) {
    // At 25 pictures per second, the fifth picture arrives about 0.2 s into the 6 s movie, so
    // finishing under 4000 ms shows that the key ended playback.
    if (n == 5) key(30, true);  // A
  };
  double result = -1;
  const double took = timedPlay(movie("long.mp4"), &result);
  key(30, false);
  EXPECT_EQ(result, 0);
  EXPECT_LT(took, 4000);
  EXPECT_GE(pictureCount, 5);
}

TEST_F(MovieTest, MouseClickSkipsTheLoopingMovie) {
  // These are statics so the lambda needs no captures; clicked is reset so that each run clicks
  // exactly once.
  static double firstPicture = 0;
  static bool clicked = false;
  clicked = false;
  onPicture = [](int n) {
    if (n == 1) firstPicture = vxl::now();
    // 1.5 s in: after the 1.2 s movie started over.
    if (!clicked && vxl::now() - firstPicture > 1500) {
      button(true);
      clicked = true;
    }
  };
  double result = -1;
  // Finishing after more than 1500 ms with result 0 shows that the looping movie kept going past
  // its 1.2 s end until the click.
  const double took = timedPlay(movie("short.mp4"), &result, true);
  button(false);
  // Drains the pending release event so that it does not reach the next test.
  for (int i = 0; i < 20; ++i) vxl::platform::pumpInputEvents();
  EXPECT_EQ(result, 0);
  EXPECT_GT(took, 1500);
}

TEST_F(MovieTest, KeyHeldAtTheStartDoesNotSkip) {
  // The key goes down and its events are pumped before playback; a full-length run then shows that
  // a key already held is not taken as a skip.
  key(30, true);
  for (int i = 0; i < 10; ++i) {
    vxl::platform::pumpInputEvents();
    vxl::platform::sleepMilliseconds(5);
  }
  double result = -1;
  const double took = timedPlay(movie("short.mp4"), &result);
  key(30, false);
  for (int i = 0; i < 10; ++i) vxl::platform::pumpInputEvents();
  EXPECT_EQ(result, 0);
  EXPECT_GE(took, 1100);
}

TEST_F(MovieTest, MissingOrUndecodableFileGives3) {
  EXPECT_EQ(vxl::playMovie(movie("absent.mp4").c_str()), 3);
  EXPECT_EQ(vxl::playMovie(movie("broken.mp4").c_str()), 3);
  // Neither file gets as far as showing a picture.
  EXPECT_EQ(pictureCount, 0);
}

TEST_F(MovieTest, ShortBackgroundMovieLoopsEvery500Ms) {
  const double before = vxl::now();
  vxl::startBackgroundMovie(movie("tiny.mp4").c_str(), 1);
  const double start = vxl::now();
  EXPECT_EQ(vxl::backgroundMoviePlaying(), 1);
  // Ticks every 5 ms for 1700 ms, which allows restarts near 500, 1000 and 1500 ms, hence the
  // expected count of 3.
  while (vxl::now() - start < 1700) {
    vxl::movieTick();
    vxl::platform::sleepMilliseconds(5);
  }
  const std::vector<double> restarts = vxl::backgroundMovieRecord().loopRestarts;
  ASSERT_EQ(restarts.size(), 3u);
  // The lower bound is measured from before the start call and the upper bound from after it, so
  // time spent inside startBackgroundMovie cannot fail either bound.
  EXPECT_GE(restarts[0] - before, 500 - 1);
  EXPECT_LT(restarts[0] - start, 500 + 100);
  for (size_t i = 1; i < restarts.size(); ++i) {
    EXPECT_GE(restarts[i] - restarts[i - 1], 500 - 1) << i;
    EXPECT_LT(restarts[i] - restarts[i - 1], 500 + 100) << i;
  }
  vxl::stopBackgroundMovie();
  EXPECT_EQ(vxl::backgroundMoviePlaying(), 0);
}

TEST_F(MovieTest, BackgroundMovieOnceEndsAndTheSameVolumeIsSentOnce) {
  vxl::startBackgroundMovie(movie("tiny.mp4").c_str(), 0);
  // Starting sends one volume change; a repeated value of 0.5 adds only one more, and switching to
  // 1 adds the third.
  EXPECT_EQ(vxl::backgroundMovieRecord().volumeChanges, 1);  // full volume at the start
  vxl::setBackgroundMovieVolume(0.5);
  vxl::setBackgroundMovieVolume(0.5);
  EXPECT_EQ(vxl::backgroundMovieRecord().volumeChanges, 2);
  vxl::setBackgroundMovieVolume(1);
  EXPECT_EQ(vxl::backgroundMovieRecord().volumeChanges, 3);

  EXPECT_EQ(vxl::backgroundMoviePlaying(), 1);
  const double start = vxl::now();
  while (vxl::now() - start < 400) {
    vxl::movieTick();
    vxl::platform::sleepMilliseconds(5);
  }
  // A 0.2 s movie that does not loop has ended well within the 400 ms of ticking, and it recorded
  // no restarts.
  EXPECT_EQ(vxl::backgroundMoviePlaying(), 0);  // not looping: over after 0.2 s
  EXPECT_TRUE(vxl::backgroundMovieRecord().loopRestarts.empty());
  vxl::restartBackgroundMovie();
  EXPECT_EQ(vxl::backgroundMoviePlaying(), 1);
  vxl::stopBackgroundMovie();
}

TEST_F(MovieTest, UnplayableBackgroundMovieGivesNoMovie) {
  for (const char* name : {"absent.mp4", "broken.mp4"}) {
    vxl::startBackgroundMovie(movie(name).c_str(), 1);
    EXPECT_EQ(vxl::backgroundMoviePlaying(), 0) << name;
    // Ticking with no movie loaded still has to return normally.
    vxl::movieTick();
  }
}

}  // namespace

namespace {

TEST_F(MovieTest, ShutdownStopsTheBackgroundMovie) {
  vxl::startBackgroundMovie(movie("short.mp4").c_str(), 1);
  ASSERT_EQ(vxl::backgroundMoviePlaying(), 1);
  // shutdown is expected to stop the background movie and clear runtime.renderer; any test defined
  // after this one would fail SetUp's renderer check.
  vxl::shutdown();
  EXPECT_EQ(vxl::backgroundMoviePlaying(), 0);
  vxl::movieTick();  // nothing left to tick
  EXPECT_EQ(vxl::runtime.renderer, nullptr);
}

}  // namespace
