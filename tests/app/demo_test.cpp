// The demo program end to end: started on the display, ended with real key
// presses sent through the X server, its error log read back.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

struct KeyCase {
  const char* name;
  const char* keys;  // for xdotool keydown / keyup
};

class DemoEndingTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DemoEndingTest, EndsWithExitCodeZeroAndTheFourLogLines) {
  const fs::path folder = fs::temp_directory_path() / (std::string("vxl-demo-") + GetParam().name);
  fs::remove_all(folder);
  fs::create_directories(folder);

  // The shell starts the demo, waits for its window, gives it the focus,
  // holds the keys for a few frames and reports the demo's exit code.
  const std::string script = std::string(R"(
    "$DEMO" >"$TMPDIR/demo.out" 2>&1 & pid=$!
    window=""
    for i in $(seq 1 200); do
      window=$(xdotool search --name '^DureriZidizuriv' 2>/dev/null | head -n1)
      [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] || { echo "no window"; xwininfo -root -tree | head -20; cat "$TMPDIR/demo.out"; }
    sleep 0.5
    xdotool windowfocus "$window"
    sleep 0.2
    xdotool keydown $KEYS; sleep 0.3; xdotool keyup $KEYS
    for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill $pid 2>/dev/null && echo "still running"
    wait $pid; echo "exit code: $?"
  )");
  vxl::platform::ProcessResult result = vxl::platform::runProcess(
      {"/bin/sh", "-c", script},
      {{"DEMO", DEMO_PATH}, {"KEYS", GetParam().keys}, {"TMPDIR", folder.string()}, {"VXL_NO_MESSAGE_BOX", "1"}},
      90);
  EXPECT_EQ(result.output, "exit code: 0\n");

  std::ifstream in(folder / "ErrorLog.txt", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log, "Init GFX\r\nOpenGL Software Emulation\r\nInit Finalized\r\nShut down VXL\r\n");
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Keys, DemoEndingTest,
                         ::testing::Values(KeyCase{"Escape", "Escape"}, KeyCase{"AltF4", "alt+F4"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The demo executable alone in an empty folder, started from another one,
// still draws its green glyphs: "matrix.png" comes from the pack it carries.
TEST(DemoAlone, DrawsGlyphsFromItsOwnPack) {
  const fs::path folder = fs::temp_directory_path() / "vxl-demo-alone";
  fs::remove_all(folder);
  fs::create_directories(folder / "elsewhere");
  const fs::path demo = folder / "DureriZidizuriv";
  fs::copy_file(DEMO_PATH, demo);

  // Prints the window's mean green and red after a second and a half.
  const std::string script = R"(
    cd "$FOLDER/elsewhere"
    "$DEMO" >/dev/null 2>&1 & pid=$!
    window=""
    for i in $(seq 1 200); do
      window=$(xdotool search --name '^DureriZidizuriv' 2>/dev/null | head -n1)
      [ -n "$window" ] && break
      sleep 0.1
    done
    sleep 1.5
    import -window "$window" -format "%[fx:mean.g] %[fx:mean.r]" info:
    kill $pid; wait $pid
  )";
  vxl::platform::ProcessResult result = vxl::platform::runProcess(
      {"/bin/sh", "-c", script},
      {{"DEMO", demo.string()}, {"FOLDER", folder.string()}, {"TMPDIR", folder.string()}, {"VXL_NO_MESSAGE_BOX", "1"}},
      60);
  double green = 0, red = 1;
  ASSERT_EQ(std::sscanf(result.output.c_str(), "%lf %lf", &green, &red), 2) << result.output;
  EXPECT_GT(green, 0.01);
  EXPECT_GT(green, 2 * red);
  fs::remove_all(folder);
}

}  // namespace
