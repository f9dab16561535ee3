/*
 * Checks runCommand's exit codes, its no-wait mode and which descriptors the command inherits,
 * then runs the probe program as a child through runProbe to test the standard-stream and console
 * calls. runProbe feeds the child's standard input and collects its output and error streams for
 * comparison.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <vxl/system.h>

#include "probe_runner.h"

namespace {

namespace fs = std::filesystem;

TEST(RunCommand, WaitGivesTheExitCode) {
  struct Case {
    const char* command;
    double code;
  };
  // Exit codes keep only 8 bits, so 259 mod 256 = 3; a death by SIGKILL reports 128 + 9 = 137; 127
  // is the shell's code for a command it cannot find.
  const Case cases[] = {
      {"true", 0},
      {"exit 7", 7},
      {"exit 259", 3},       // codes are 8 bits here: 259 arrives as 3 and ends the wait
      {"kill -9 $$", 137},   // ended by a signal: 128 + its number
      {"no_such_command_vxl_test 2>/dev/null", 127},
  };
  for (const Case& c : cases) {
    double exitCode = -1;
    EXPECT_EQ(vxl::runCommand(c.command, 1, 1, exitCode), 1) << c.command;
    EXPECT_EQ(exitCode, c.code) << c.command;
  }
}

TEST(RunCommand, WithoutWaitReturnsAtOnceAndLeavesNoZombie) {
  const fs::path marker = fs::temp_directory_path() / ("vxl_run_" + std::to_string(getpid()));
  fs::remove(marker);
  double exitCode = -1;
  ASSERT_EQ(vxl::runCommand(("sleep 1; echo done > '" + marker.string() + "'; exit 5").c_str(), 0, 0, exitCode), 1);
  // Without waiting, exitCode is 0 even though the command later exits with 5.
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(fs::exists(marker));  // still sleeping: we did not wait
  // Polls every 50 ms for up to 5 s while the command finishes in the background.
  for (int i = 0; i < 100 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(marker));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Nothing of ours is left to reap, finished or not.
  errno = 0;
  // waitpid(-1) fails with ECHILD only when this process has no children at all, so the finished
  // command was not left behind as a zombie.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  fs::remove(marker);
}

TEST(RunCommand, TheProgramInheritsNoOtherDescriptors) {
  // Opened without O_CLOEXEC, so the descriptor would survive a plain fork and exec.
  const int fd = open("/dev/null", O_RDONLY);  // inheritable
  ASSERT_GE(fd, 3);
  // The shell exits with 1 if the extra descriptor is open and with 2 if standard output is
  // missing; 0 means neither happened.
  const std::string probe = "[ -e /proc/$$/fd/" + std::to_string(fd) + " ] && exit 1; [ -e /proc/$$/fd/1 ] || exit 2; exit 0";
  double exitCode = -1;
  EXPECT_EQ(vxl::runCommand(probe.c_str(), 1, 0, exitCode), 1);
  EXPECT_EQ(exitCode, 0);
  close(fd);
}

TEST(StandardStreams, LinesInPiecesOfAtMost4094Bytes) {
  const std::string input = "abc\n" + std::string(5000, 'x') + "\nlast";
  auto run = vxl::test::runProbe({"echo-lines"}, false, input);
  EXPECT_EQ(run.exitCode, 0);
  // The 5000-byte line comes back as 4094 + 906, and "last" is read even without a newline; each
  // of the four reads adds one "e" to standard error.
  EXPECT_EQ(run.out, "3|4094|906|4|end\n");
  EXPECT_EQ(run.err, "eeee");
}

TEST(Console, StandardOutputMovesToATerminalWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  auto run = vxl::test::runProbe({"console"}, false);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "stdout is a terminal: 1\n");
  // The probe reports isatty on stderr; an empty run.out shows that descriptor 1 was moved away
  // from the pipe.
  EXPECT_EQ(run.out, "");  // nothing reached the old standard output
}

}  // namespace
