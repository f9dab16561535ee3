/*
 * Tests the file dialog without a real dialog program by putting a shell script named zenity first
 * on PATH; it writes its arguments one per line to a file, then runs a body each test chooses. The
 * tests check the returned path, the translated filters, that cancel, failure, a hang or a missing
 * program all give NO_FILE, that the current directory survives, and that the window is unmapped
 * while the dialog runs. The fixture saves PATH and the current directory in SetUp and puts them
 * back, with the dialog timeout, in TearDown; two tests need an X display.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <vxl/core.h>
#include <vxl/system.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "system/file_dialog.h"

namespace {

namespace fs = std::filesystem;

// A folder of stand-in dialog programs put first on PATH for one test.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id, so tests in one process share the folder and SetUp empties it first.
    folder_ = fs::temp_directory_path() / ("vxl_dialog_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    savedDirectory_ = fs::current_path();
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    vxl::setFileDialogTimeout(vxl::kDefaultFileDialogTimeoutSeconds);
    fs::current_path(savedDirectory_);
    fs::remove_all(folder_);
  }

  // Installs `zenity` as a shell script; it records its arguments first.
  void standIn(const std::string& body, bool only = false) {
    const fs::path script = folder_ / "zenity";
    // The arguments are written before the body runs, so they are recorded even when the body
    // fails, hangs or kills the shell.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << argumentsFile().string()
                          << "'\n" << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
    // With only set, PATH holds just this folder, so no other zenity can be found.
    setenv("PATH", only ? folder_.c_str() : (folder_.string() + ":" + savedPath_).c_str(), 1);
  }
  fs::path argumentsFile() const { return folder_ / "arguments"; }
  std::string arguments() const {
    std::ifstream in(argumentsFile());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string dialog(int open, const char* filter) { return std::string(vxl::fileDialog(open, filter).view()); }

  fs::path folder_;
  std::string savedPath_;
  fs::path savedDirectory_;
};

TEST_F(FileDialogTest, ChosenPathComesBackWithForwardSlashes) {
  standIn("echo 'C:\\games\\saves\\slot 1.dat'");
  // Backslashes in the chosen path become forward slashes; open 1 sends no --save, and the dialog
  // starts in the current directory with a trailing slash.
  EXPECT_EQ(dialog(1, "Saves|*.dat|"), "C:/games/saves/slot 1.dat");
  const std::string args = arguments();
  EXPECT_NE(args.find("--file-selection\n"), std::string::npos);
  EXPECT_EQ(args.find("--save"), std::string::npos);
  EXPECT_NE(args.find("--file-filter=Saves | *.dat\n"), std::string::npos) << args;
  EXPECT_NE(args.find("--filename=" + fs::current_path().string() + "/\n"), std::string::npos) << args;
}

TEST_F(FileDialogTest, FilterPairsBecomeDialogFilters) {
  standIn("echo /tmp/x");
  // Semicolon-separated patterns become space-separated, *.* becomes *, and a last description
  // without a pattern is dropped.
  EXPECT_EQ(dialog(0, "Pictures|*.png;*.bmp|All files|*.*|Broken"), "/tmp/x");
  const std::string args = arguments();
  EXPECT_NE(args.find("--save\n"), std::string::npos);
  EXPECT_NE(args.find("--file-filter=Pictures | *.png *.bmp\n--file-filter=All files | *\n"), std::string::npos) << args;
  EXPECT_EQ(args.find("Broken"), std::string::npos);  // a description without patterns
}

TEST_F(FileDialogTest, CancelFailureAndHangGiveNoFile) {
  // One-second timeout for the case that never returns; the ten-second bound shows the hang was
  // cut short rather than waited out.
  vxl::setFileDialogTimeout(1);
  // Nonzero exit, a path with nonzero exit, death by signal, success with no output, and a process
  // that outlives the timeout.
  for (const char* body : {"exit 1", "echo /tmp/chosen; exit 1", "kill -SEGV $$", "exit 0", "exec sleep 30"}) {
    standIn(body);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dialog(1, "All|*.*|"), "NO_FILE") << body;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << body;
  }
}

TEST_F(FileDialogTest, NoDialogProgramGivesNoFile) {
  standIn("echo /tmp/x", true);
  // PATH now holds only an empty folder, so no dialog program exists.
  fs::remove(folder_ / "zenity");
  EXPECT_EQ(dialog(1, "All|*.*|"), "NO_FILE");
}

TEST_F(FileDialogTest, TheCurrentDirectoryIsKept) {
  standIn("echo /tmp/x");
  fs::current_path(folder_);
  // An empty filter still opens the dialog; the test checks only the directory afterwards.
  dialog(1, "");
  EXPECT_EQ(fs::current_path(), folder_);
}

// The program's window is hidden while the dialog is up and comes back after.
TEST_F(FileDialogTest, TheWindowStepsAsideForTheDialog) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  if (std::system("command -v xwininfo >/dev/null") != 0) GTEST_SKIP() << "needs xwininfo";
  auto* renderer = new vxl::OpenGLDodureda;
  // The renderer is put into the runtime so the dialog sees a window to hide; the pointers are
  // cleared before the delete so the runtime holds none to a freed renderer.
  ASSERT_TRUE(renderer->openWindow(200, 150, 0, 60, 0));
  vxl::runtime.renderer = renderer;
  vxl::runtime.window = renderer->window;
  vxl::runtime.settings.windowWidth = 200;
  vxl::runtime.settings.windowHeight = 150;
  vxl::runtime.settings.fullscreen = 0;
  const std::string id = std::to_string(static_cast<unsigned long>(vxl::mainWindowHandle()));
  auto mapState = [&] {
    const std::string file = (folder_ / "state").string();
    std::system(("xwininfo -id " + id + " | grep 'Map State' > '" + file + "'").c_str());
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_NE(mapState().find("IsViewable"), std::string::npos);

  standIn("xwininfo -id " + id + " | grep 'Map State' > '" + (folder_ / "during").string() + "'; echo /tmp/x");
  EXPECT_EQ(dialog(1, "All|*.*|"), "/tmp/x");
  std::ifstream during(folder_ / "during");
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(during), {}).find("IsUnMapped"), std::string::npos);
  EXPECT_NE(mapState().find("IsViewable"), std::string::npos);
  EXPECT_FALSE(renderer->fullscreenActive);

  vxl::runtime.renderer = nullptr;
  vxl::runtime.window = nullptr;
  delete renderer;
}

TEST_F(FileDialogTest, RealDialogOpenedAndCancelled) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  if (std::system("command -v zenity >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "needs zenity and xdotool";
  // The dialog timeout stays above xdotool's 40-second limit, so the dialog is closed by the key
  // press, not by the timeout.
  vxl::setFileDialogTimeout(60);
  // Another thread waits for the dialog's window and presses Escape in it.
  auto canceller = std::async(std::launch::async, [] {
    // Waits for a visible window named exactly Open, the title of an open dialog, focuses it and
    // presses Escape; 0 means the key was sent.
    return std::system(
        "timeout 40 xdotool search --sync --onlyvisible --name '^Open$' windowfocus --sync %1 key --clearmodifiers Escape"
        " >/dev/null 2>&1");
  });
  EXPECT_EQ(dialog(1, "Text|*.txt|"), "NO_FILE");
  EXPECT_EQ(canceller.get(), 0);
  // The dialog closes on the press, and xdotool's release can then go astray
  // and leave Escape held in the display's test keyboard, ending every
  // program that starts on this display afterwards.
  EXPECT_EQ(std::system("xdotool keyup Escape >/dev/null 2>&1"), 0);
}

}  // namespace
