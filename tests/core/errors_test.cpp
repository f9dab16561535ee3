// The error state, its texts, the error log and the user-function registry.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <vxl/core.h>
#include <vxl/program.h>

#include "core/errors.h"
#include "core/runtime_state.h"

namespace {

namespace fs = std::filesystem;

// Pairs an error code with the exact text errorText is expected to give for it.
struct TextCase {
  int32_t code;
  const char* text;
};

class ErrorTextTest : public ::testing::TestWithParam<TextCase> {};

// The cases show the code padded to four digits with a minus sign kept in front (-2 gives "-0002")
// and wider codes printed whole (12345). Codes without a known meaning, such as 4, 8 and 21, read
// "unknown error".
TEST_P(ErrorTextTest, GivesTheFourDigitCodeAndItsMeaning) {
  vxl::setErrorCode(GetParam().code);
  EXPECT_STREQ(vxl::errorText().c_str(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorTextTest,
                         ::testing::Values(TextCase{0, "0000 success"}, TextCase{3, "0003 no such file"},
                                           TextCase{7, "0007 out of memory"}, TextCase{8, "0008 unknown error"},
                                           TextCase{9, "0009 out of bounds"}, TextCase{20, "0020 out of data"},
                                           TextCase{21, "0021 unknown error"}, TextCase{4, "0004 unknown error"},
                                           TextCase{12345, "12345 unknown error"},
                                           TextCase{-2, "-0002 unknown error"}));

// setErrorCode returns its argument unchanged as a double. The stored code is truncated toward
// zero (3.9 to 3, -7.8 to -7) and held at INT32_MAX for 1e300. The line and module recorded with
// it come from the last setSourcePosition.
TEST(ErrorState, SettingTheCodeRecordsTheCurrentLineAndTruncates) {
  vxl::setSourcePosition(2, 41);
  EXPECT_DOUBLE_EQ(vxl::setErrorCode(3.9), 3.9);
  EXPECT_EQ(vxl::runtime.errorCode, 3);
  EXPECT_EQ(vxl::runtime.errorLine, 41);
  EXPECT_EQ(vxl::runtime.currentModule, 2);

  vxl::setSourcePosition(2, 50);
  vxl::clearErrorCode();
  EXPECT_EQ(vxl::runtime.errorCode, 0);
  EXPECT_EQ(vxl::runtime.errorLine, 41);  // only a failing command moves it

  vxl::setErrorCode(-7.8);
  EXPECT_EQ(vxl::runtime.errorCode, -7);
  vxl::setErrorCode(1e300);  // far outside the integer range
  EXPECT_EQ(vxl::runtime.errorCode, INT32_MAX);
}

// Each test gets an empty folder and points TMPDIR at it, so the log lands where log() reads it.
// TearDown unsets TMPDIR again so later tests see the default location.
class ErrorLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / "vxl-core-error-log";
    fs::remove_all(folder);
    fs::create_directories(folder);
    setenv("TMPDIR", folder.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    fs::remove_all(folder);
  }
  // Reads in binary so that CR LF pairs are compared byte for byte.
  std::string log() {
    std::ifstream in(folder / "ErrorLog.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::path folder;
};

// The line written beforehand must survive, because appendLogLine appends. An empty line still
// gets its own CR LF.
TEST_F(ErrorLogTest, LinesAreAppendedWithCrLfInTheTemporaryFolder) {
  EXPECT_EQ(vxl::errorLogPath(), (folder / "ErrorLog.txt").string());
  std::ofstream(folder / "ErrorLog.txt", std::ios::binary) << "kept\r\n";
  vxl::appendLogLine("Init GFX");
  vxl::appendLogLine("");
  vxl::appendLogLine("Shut down VXL");
  EXPECT_EQ(log(), "kept\r\nInit GFX\r\n\r\nShut down VXL\r\n");
}

// Trailing slashes are stripped first, so the expected path shows that errorLogPath adds the
// separator itself. With TMPDIR unset the path falls back to /tmp.
TEST_F(ErrorLogTest, TemporaryFolderGetsATrailingSlash) {
  std::string withoutSlash = folder.string();
  while (!withoutSlash.empty() && withoutSlash.back() == '/') withoutSlash.pop_back();
  setenv("TMPDIR", withoutSlash.c_str(), 1);
  EXPECT_EQ(vxl::errorLogPath(), withoutSlash + "/ErrorLog.txt");
  unsetenv("TMPDIR");
  EXPECT_EQ(vxl::errorLogPath(), "/tmp/ErrorLog.txt");
}

// The target folder is two levels deep and does not exist. Appending must neither throw nor create
// it.
TEST_F(ErrorLogTest, AnUnwritableLogDropsTheLineQuietly) {
  setenv("TMPDIR", (folder / "missing" / "deeper").c_str(), 1);
  vxl::appendLogLine("lost");
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

// Three distinct empty functions, so each lookup result can be told apart by its address.
void first() {}
void second() {}
void hidden() {}

// Of two entries with the same name the first wins, and names match only in full and with the same
// case. The entry with a null function ends the list, so HIDDEN after it is never found. A null
// name and a null registry both give nullptr.
TEST(UserFunctions, LookupIsExactAndStopsAtTheFirstNullFunction) {
  const vxl::UserFunction registry[] = {
      {first, "VXL_ON_QUIT"}, {second, "VXL_ON_QUIT"}, {second, "vxl_win32_msg"},
      {nullptr, "AFTER_END"}, {hidden, "HIDDEN"},
  };
  vxl::runtime.userFunctions = registry;
  EXPECT_EQ(vxl::lookupUserFunction("VXL_ON_QUIT"), first);
  EXPECT_EQ(vxl::lookupUserFunction("VXL_WIN32_MSG"), nullptr);
  EXPECT_EQ(vxl::lookupUserFunction("VXL_ON_QUI"), nullptr);
  EXPECT_EQ(vxl::lookupUserFunction("HIDDEN"), nullptr);
  EXPECT_EQ(vxl::lookupUserFunction(nullptr), nullptr);
  // Clearing the global pointer means no later test reads this local array after it has gone out
  // of scope.
  vxl::runtime.userFunctions = nullptr;
  EXPECT_EQ(vxl::lookupUserFunction("VXL_ON_QUIT"), nullptr);
}

}  // namespace
