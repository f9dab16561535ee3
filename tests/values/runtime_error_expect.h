#pragma once
// Checks that a statement ends the program through a runtime error: the
// process exits with code 0 and the error log names the error code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/runtime_state.h"

namespace vxl::testing {

// Points the temporary folder (and with it the error log) at a private
// directory for the death tests of one test.
class RuntimeErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("vxl-values-") + test->test_suite_name() + "-" + test->name();
    // A re-executed death-test child already runs with TMPDIR pointing here.
    folder = std::filesystem::temp_directory_path();
    if (folder.filename() != name) folder /= name;
    std::filesystem::create_directories(folder);
    std::filesystem::remove(folder / "ErrorLog.txt");
    previousTmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", folder.c_str(), 1);
  }
  void TearDown() override {
    if (previousTmpdir.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", previousTmpdir.c_str(), 1);
    std::filesystem::remove_all(folder);
  }

  // The error log written by the child; emptied for the next check.
  std::string takeErrorLog() {
    std::ifstream in(folder / "ErrorLog.txt", std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(folder / "ErrorLog.txt");
    return log;
  }

  std::filesystem::path folder;
  std::string previousTmpdir;
};

// In debug mode the end of the program logs "-End On Line" followed by the
// error code, which is how the parent sees the code the child set.
#define VXL_EXPECT_RUNTIME_ERROR(statement, code)                                   \
  do {                                                                               \
    EXPECT_EXIT(                                                                     \
        {                                                                            \
          ::vxl::runtime.settings.debugMode = 1;                                     \
          statement;                                                                 \
          std::exit(99);                                                             \
        },                                                                           \
        ::testing::ExitedWithCode(0), "");                                           \
    const std::string expectedLog = std::string("-End On Line\r\n") + #code + "\r\n"; \
    EXPECT_EQ(takeErrorLog().substr(0, expectedLog.size()), expectedLog);            \
  } while (0)

}  // namespace vxl::testing
