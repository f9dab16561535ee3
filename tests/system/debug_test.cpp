/*
 * Tests debug output, assertions, breakpoints, calls by name and external libraries. The output
 * tests run a probe in a child process twice, once with a tracing parent and once without, and
 * compare standard output and error: the traced run adds messages on standard error, while
 * standard output and the exit code must match. The other tests call the runtime in-process,
 * swapping its user function table or binding libm and the probe libraries, whose loaded names
 * then persist in the process.
 */
#include <gtest/gtest.h>

#include <string>

#include <vxl/system.h>

#include "core/runtime_state.h"
#include "probe_runner.h"
#include "system/external_libraries.h"

namespace {

using vxl::test::runProbe;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(DebugOutput, MessagesReachATracingParentOnly) {
  // The second argument runs the probe under a tracing parent.
  auto traced = runProbe({"messages"}, true);
  EXPECT_EQ(traced.exitCode, 0);
  EXPECT_TRUE(contains(traced.out, "call Hello: 1\n"));
  EXPECT_TRUE(contains(traced.out, "hello: called\n"));
  EXPECT_TRUE(contains(traced.out, "call hello: 0\n"));  // the name's case counts
  // A library that cannot be found gives a null binding and does not end the program.
  EXPECT_TRUE(contains(traced.out, "bind: null\n"));
  EXPECT_EQ(traced.err,
            "TXplain text\n"
            "TXCALLBYNAME \"hello\" *** failed ***\n"
            "TXDECLARE module not found: libnosuchlibraryanywhere.so\n");

  auto plain = runProbe({"messages"}, false);
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out, traced.out);
  EXPECT_EQ(plain.err, "");
}

TEST(DebugOutput, AssertionEndsTheProgramWithError21) {
  auto traced = runProbe({"assert"}, true);
  EXPECT_EQ(traced.exitCode, 0);
  // An assertion on 0 lets the program go on; one on 3 stops it before the next line, reports
  // error 21 to the quit hook, and still leaves exit code 0.
  EXPECT_TRUE(contains(traced.out, "after assert 0: yes\n"));  // 0 is silent
  EXPECT_FALSE(contains(traced.out, "after assert 3"));
  EXPECT_TRUE(contains(traced.out, "quit hook: error 21\n"));
  EXPECT_EQ(traced.err, "TXAssertion: Value = 3\n");

  auto plain = runProbe({"assert"}, false);
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.out, traced.out);
  EXPECT_EQ(plain.err, "");
}

TEST(DebugOutput, BreakpointOnlyUnderADebugger) {
  auto traced = runProbe({"breakpoint"}, true);
  EXPECT_EQ(traced.out, "breakpoint: 1\n");
  EXPECT_EQ(traced.err, "BPff\n");
  // Without a debugger the breakpoint call returns 0 and prints nothing on standard error.
  auto plain = runProbe({"breakpoint"}, false);
  EXPECT_EQ(plain.out, "breakpoint: 0\n");
  EXPECT_EQ(plain.err, "");
}

TEST(CallByName, FindsExactNamesOnly) {
  // Static so the capture-less lambdas in the table can count calls; the table ends with a null
  // entry.
  static int calls = 0, hookCalls = 0;
  static const vxl::UserFunction functions[] = {
      {[] { ++calls; }, "Tick"}, {[] { ++hookCalls; }, "VXL_WIN32_MSG"}, {nullptr, nullptr}};
  const vxl::UserFunction* saved = vxl::runtime.userFunctions;
  vxl::runtime.userFunctions = functions;
  EXPECT_EQ(vxl::callByName("Tick"), 1);
  EXPECT_EQ(vxl::callByName("tick"), 0);
  EXPECT_EQ(vxl::callByName("TICK"), 0);
  EXPECT_EQ(vxl::callByName(""), 0);
  EXPECT_EQ(calls, 1);
  // The message hook calls the entry named VXL_WIN32_MSG, once per call.
  vxl::callMessageHook();
  vxl::callMessageHook();
  EXPECT_EQ(hookCalls, 2);
  // Restored after EXPECTs only, so the swap cannot stay in place after a failed check.
  vxl::runtime.userFunctions = saved;
}

TEST(ExternalLibraries, OneLoadPerLibraryWhateverTheCase) {
  // The two spellings must bind from one loaded library, and the upper-case text is lower-cased in
  // place.
  vxl::TextValue upper = "LIBM.SO.6", lower = "libm.so.6";
  void* cosine = vxl::bindExternal(upper, "cos");
  void* sine = vxl::bindExternal(lower, "sin");
  ASSERT_NE(cosine, nullptr);
  ASSERT_NE(sine, nullptr);
  EXPECT_EQ(upper.view(), "libm.so.6");  // the caller's text is lower-cased
  EXPECT_EQ(reinterpret_cast<double (*)(double)>(cosine)(0.0), 1.0);
  EXPECT_EQ(vxl::bindExternal(lower, "noSuchFunction"), nullptr);

  // A library whose file name has capitals is still found, and known once.
  vxl::TextValue mixed = PROBE_LIBRARY_PATH, shouted = PROBE_LIBRARY_PATH;
  std::string path = PROBE_LIBRARY_PATH;
  const size_t slash = path.rfind('/');
  // Only the part after the last slash is upper-cased, so the folder still exists and the same
  // function pointer coming back shows the lower-cased name matched the library already loaded.
  for (size_t i = slash + 1; i < path.size(); ++i) path[i] = static_cast<char>(std::toupper(path[i]));
  shouted = path.c_str();
  void* answer = vxl::bindExternal(mixed, "vxlProbeAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)()>(answer)(), 42);
  EXPECT_EQ(vxl::bindExternal(shouted, "vxlProbeAnswer"), answer);

  const std::vector<std::string> names = vxl::loadedModuleNames();
  std::string probeName = PROBE_LIBRARY_PATH;
  // The whole path is lower-cased, so the loaded list keeps names as they were lower-cased, in
  // load order, each library once.
  for (char& c : probeName) c = static_cast<char>(std::tolower(c));
  EXPECT_EQ(names, (std::vector<std::string>{"libm.so.6", probeName}));
}

TEST(ExternalLibraries, ReleasedAtExitInLoadOrder) {
  auto run = runProbe({"libraries", PROBE_LIBRARY_PATH, PROBE_LIBRARY_TWO_PATH}, false);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "bound: 111\n");
  // Standard error shows the second library's unload message before the first's.
  EXPECT_EQ(run.err, "unloaded second\nunloaded first\n");
}

}  // namespace
