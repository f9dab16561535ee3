#include <cstdio>
#include <cstdlib>

#include <vxl/core.h>

#include "core/errors.h"
#include "core/runtime_state.h"
#include "platform/process.h"

// Every way of ending the program comes through here: the debugger report,
// the user's quit hook once, the shutdown sequence and exit code 0.

namespace vxl {

namespace {

// The quit hook runs at most once, whichever way the program ends, so that
// ending the program again from inside the hook goes straight to shutdown.
void runQuitHookOnce() {
  if (runtime.quitHookCalled) return;
  runtime.quitHookCalled = true;
  if (UserFunctionPointer hook = lookupUserFunction("VXL_ON_QUIT")) hook();
}

}  // namespace

void endProgram() {
  // Ending again from inside the quit hook goes straight on to shutdown: the
  // report of the first ending stands.
  if (runtime.settings.debugMode && !runtime.quitHookCalled) {
    appendLogLine("-End On Line");
    appendLogNumber(runtime.errorCode);
    appendLogNumber(int64_t{runtime.errorLine} - 1);  // no overflow at the smallest line
    appendLogNumber(runtime.currentLine);
    appendLogNumber(runtime.currentModule);
  }
  runQuitHookOnce();
  shutdown();
  // The desktop needs no repaint here: the window system redraws what the
  // closed window covered.
  std::fflush(nullptr);
  std::exit(0);
}

void endRun() {
  runtime.errorLine = runtime.currentLine;
  runtime.errorCode = 0;
  endProgram();
}

void endAndRun(const TextValue& commandLine) {
  runQuitHookOnce();
  shutdown();
  platform::startProcess(commandLine.c_str());
  std::fflush(nullptr);
  std::exit(0);
}

}  // namespace vxl
