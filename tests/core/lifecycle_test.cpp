// Runs the probe program in a child process, each time with its own
// temporary folder, and checks how it starts, pauses and ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
namespace platform = vxl::platform;

// Everything one child run leaves behind: exit code, parsed reports, raw output and the error log.
struct ProbeRun {
  int exitCode = -1;
  std::map<std::string, std::string> reports;  // "key: value" lines of the probe
  std::string output;
  std::string log;                              // ErrorLog.txt, bytes as written
  // True when ErrorLog.txt could be opened after the child ended.
  bool logExists = false;
};

// Gives each test a folder named after its suite and test, with slashes from parameterised names
// turned into dashes. This way no two runs share an ErrorLog.txt.
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& c : name)
      if (c == '/') c = '-';
    folder = fs::temp_directory_path() / ("vxl-core-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Adds the scenario, TMPDIR and VXL_NO_MESSAGE_BOX to the caller's environment and puts the
  // probe path first in argv. It runs the probe with a limit of 30, then splits each output line
  // at its first ": " into reports. If a key repeats, the last value is kept.
  ProbeRun run(const std::string& scenario, std::vector<std::pair<std::string, std::string>> environment = {},
               std::vector<std::string> arguments = {}) {
    environment.emplace_back("PROBE_SCENARIO", scenario);
    environment.emplace_back("TMPDIR", folder.string());
    environment.emplace_back("VXL_NO_MESSAGE_BOX", "1");
    arguments.insert(arguments.begin(), PROBE_PATH);
    platform::ProcessResult result = platform::runProcess(arguments, environment, 30);
    ProbeRun probe;
    probe.exitCode = result.exitCode;
    probe.output = result.output;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
      // Lines without ": ", such as the "FBO" and "Viewport" progress lines, stay only in output.
      size_t colon = line.find(": ");
      if (colon != std::string::npos) probe.reports[line.substr(0, colon)] = line.substr(colon + 2);
    }
    // Read once the child has ended. If there is no log, log stays empty and logExists is false.
    std::ifstream in(folder / "ErrorLog.txt", std::ios::binary);
    probe.logExists = in.good();
    probe.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return probe;
  }

  fs::path folder;
};

// The progress lines of a clean start and shutdown, each ended with CR LF.
const std::string kNormalLog =
    "Init GFX\r\nOpenGL Software Emulation\r\nInit Finalized\r\nShut down VXL\r\n";

// The stale line written beforehand must be gone, which shows the log is started fresh on each
// run. The argument containing a space comes back quoted in the command line text.
TEST_F(LifecycleTest, NormalRunWritesProgressLinesToAFreshLog) {
  std::ofstream(folder / "ErrorLog.txt") << "left over from an earlier run\r\n";
  ProbeRun probe = run("end", {}, {"first", "two words"});
  EXPECT_EQ(probe.exitCode, 0);
  EXPECT_EQ(probe.log, kNormalLog);
  EXPECT_NE(probe.output.find("FBO\nViewport\nGFX seem OK\n"), std::string::npos) << probe.output;
  EXPECT_EQ(probe.reports["command line"], std::string(PROBE_PATH) + " first \"two words\"");
  EXPECT_EQ(probe.reports["error text"], "0000 success");
  // The timers are reset after the "Loading..." frame.
  EXPECT_LT(std::stod(probe.reports["since start ms"]), 50.0);
  EXPECT_EQ(probe.reports["quit hook"], "1");
}

struct EndingCase {
  const char* scenario;
  bool ends;
};

class EndingTest : public LifecycleTest, public ::testing::WithParamInterface<EndingCase> {};

// Each scenario meant to end must exit with 0, leave the full shutdown log, run the quit hook once
// and never report "still running". With Escape switched off, the probe must instead outlive its
// two-second wait.
TEST_P(EndingTest, EndsWithExitCodeZeroAndFullShutdown) {
  ProbeRun probe = run(GetParam().scenario);
  if (GetParam().ends) {
    EXPECT_EQ(probe.exitCode, 0) << probe.output;
    EXPECT_EQ(probe.log, kNormalLog);
    EXPECT_EQ(probe.reports["quit hook"], "1");
    EXPECT_EQ(probe.reports.count("still running"), 0u);
  } else {
    EXPECT_EQ(probe.reports["still running"], "yes") << probe.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingTest,
                         ::testing::Values(EndingCase{"escape", true}, EndingCase{"back", true},
                                           EndingCase{"alt-f4", true}, EndingCase{"close", true},
                                           EndingCase{"quit-hook", true}, EndingCase{"escape-disabled", false}),
                         [](const auto& info) {
                           std::string name = info.param.scenario;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST_F(LifecycleTest, FatalErrorInDebugModeReportsPositionBeforeShutdown) {
  ProbeRun probe = run("fatal", {{"PROBE_DEBUG_MODE", "1"}});
  EXPECT_EQ(probe.exitCode, 0);
  EXPECT_EQ(probe.log,
            "Init GFX\r\nOpenGL Software Emulation\r\nInit Finalized\r\n"
            "-End On Line\r\n9\r\n16\r\n17\r\n3\r\nShut down VXL\r\n");
  EXPECT_EQ(probe.reports["quit hook"], "1");
}

// Calling endRun again from inside the quit hook writes the report 0, -1, 0, 0. The hook is not
// run a second time, so "quit hook: 2" never appears.
TEST_F(LifecycleTest, EndingAgainFromTheQuitHookSkipsHookAndReport) {
  ProbeRun probe = run("quit-hook", {{"PROBE_DEBUG_MODE", "1"}});
  EXPECT_EQ(probe.exitCode, 0);
  EXPECT_EQ(probe.log,
            "Init GFX\r\nOpenGL Software Emulation\r\nInit Finalized\r\n"
            "-End On Line\r\n0\r\n-1\r\n0\r\n0\r\nShut down VXL\r\n");
  EXPECT_EQ(probe.reports["quit hook"], "1");
  EXPECT_EQ(probe.output.find("quit hook: 2"), std::string::npos);
}

// The same fatal error without debug mode leaves only the normal log and still exits with 0.
TEST_F(LifecycleTest, FatalErrorWithoutDebugModeWritesNoReport) {
  ProbeRun probe = run("fatal");
  EXPECT_EQ(probe.exitCode, 0);
  EXPECT_EQ(probe.log, kNormalLog);
}

// The started command may finish after the probe exits. So the test polls for the marker up to 50
// times, sleeping 0.1 s through a child sleep process between checks.
TEST_F(LifecycleTest, EndAndRunStartsTheCommandAndRunsTheHookOnce) {
  fs::path marker = folder / "started";
  ProbeRun probe = run("end-and-run", {{"PROBE_COMMAND", "echo yes > '" + marker.string() + "'"}});
  EXPECT_EQ(probe.exitCode, 0);
  EXPECT_EQ(probe.reports["quit hook"], "1");
  EXPECT_EQ(probe.log, kNormalLog);
  for (int i = 0; i < 50 && !fs::exists(marker); ++i) platform::runProcess({"/bin/sleep", "0.1"}, {}, 5);
  EXPECT_TRUE(fs::exists(marker));
}

// An unknown SDL video driver makes window creation fail. The log stops after "Init GFX" and the
// shutdown line, and the main routine never prints its command line.
TEST_F(LifecycleTest, WindowFailureEndsTheProgramBeforeItsMainRoutine) {
  ProbeRun probe = run("end", {{"SDL_VIDEODRIVER", "no-such-driver"}});
  EXPECT_EQ(probe.exitCode, 0);
  EXPECT_EQ(probe.log, "Init GFX\r\nShut down VXL\r\n");
  EXPECT_EQ(probe.reports.count("command line"), 0u) << "the main routine ran";
}

// setScreen(200, 150) changes the reported screen, the window's client area and the stored
// settings. A negative size afterwards leaves all of them, and the viewport, at 200x150.
TEST_F(LifecycleTest, SetScreenResizesTheClientAreaAndStoresTheSettings) {
  ProbeRun probe = run("set-screen");
  EXPECT_EQ(probe.exitCode, 0);
  EXPECT_EQ(probe.reports["screen"], "200x150");
  EXPECT_EQ(probe.reports["client"], "200x150");
  EXPECT_EQ(probe.reports["settings"], "200x150");
  EXPECT_EQ(probe.reports["screen after negative"], "200x150");
  EXPECT_EQ(probe.reports["client after negative"], "200x150");
  EXPECT_EQ(probe.reports["viewport after negative"], "200x150");
}

// A deactivation posted during the "Loading..." frame must not leave the main routine paused or
// the title marked.
TEST_F(LifecycleTest, PauseEnteredDuringStartUpEndsWithItsTitle) {
  ProbeRun probe = run("start-deactivated", {{"PROBE_DEACTIVATE_AT_START", "1"}});
  ASSERT_EQ(probe.exitCode, 0) << probe.output;
  EXPECT_EQ(probe.reports["deactivated at start"], "yes");
  EXPECT_EQ(probe.reports["paused"], "no");
  EXPECT_EQ(probe.reports["title"], "Probe");
}

struct PauseCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> environment;
  bool pauses;
};

class PauseTest : public LifecycleTest, public ::testing::WithParamInterface<PauseCase> {};

// When pausing applies, " <pause>" is added to the title and presentFrame blocks until the message
// hook reactivates the window. Switching automatic pause off while already paused still lets that
// pause end. Automatic pause off or debug mode means no pause at all. In every case the title
// returns to "Probe".
TEST_P(PauseTest, DeactivationPausesOnlyWithAutomaticPauseOutsideDebugMode) {
  ProbeRun probe = run("pause", GetParam().environment);
  ASSERT_EQ(probe.exitCode, 0) << probe.output;
  if (GetParam().pauses) {
    EXPECT_EQ(probe.reports["paused after deactivation"], "yes");
    EXPECT_EQ(probe.reports["title after deactivation"], "Probe <pause>");
    EXPECT_EQ(probe.reports["hook saw pause"], "yes");
    EXPECT_EQ(probe.reports["title while paused"], "Probe <pause>");
  } else {
    EXPECT_EQ(probe.reports["paused after deactivation"], "no");
    EXPECT_EQ(probe.reports["title after deactivation"], "Probe");
    EXPECT_EQ(probe.reports["hook saw pause"], "no");
  }
  EXPECT_EQ(probe.reports["title after"], "Probe");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PauseTest,
    ::testing::Values(PauseCase{"automatic", {}, true},
                      PauseCase{"automaticSwitchedOffWhilePaused", {{"PROBE_AUTOPAUSE_OFF_WHILE_PAUSED", "1"}}, true},
                      PauseCase{"automaticOff", {{"PROBE_AUTOPAUSE_OFF", "1"}}, false},
                      PauseCase{"debugMode", {{"PROBE_DEBUG_MODE", "1"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
