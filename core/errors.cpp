#include "core/errors.h"

#include <cstdio>
#include <cstdlib>

#include <vxl/core.h>

#include "core/runtime_state.h"
#include "platform/process.h"
#include "values/number_conversion.h"

namespace vxl {

double setErrorCode(double code) {
  runtime.errorLine = runtime.currentLine;
  runtime.errorCode = integerArgument(code);
  return code;
}

void clearErrorCode() { runtime.errorCode = 0; }

const char* errorCodeText(int32_t code) {
  switch (code) {
    case 0: return "success";
    case 3: return "no such file";
    case 7: return "out of memory";
    case 9: return "out of bounds";
    case 20: return "out of data";
    default: return "unknown error";
  }
}

TextValue errorText() {
  char text[64];
  std::snprintf(text, sizeof text, "%.4d %s", runtime.errorCode, errorCodeText(runtime.errorCode));
  return TextValue(text);
}

void setSourcePosition(double module, double line) {
  runtime.currentModule = integerArgument(module);
  runtime.currentLine = integerArgument(line);
}

std::string errorLogPath() { return platform::temporaryFolder() + "ErrorLog.txt"; }

void appendLogLine(const char* text) {
  const std::string path = errorLogPath();
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) continue;
    std::fputs(text ? text : "", file);
    std::fputs("\r\n", file);
    std::fclose(file);
    return;
  }
}

namespace {

void appendLogNumber(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  appendLogLine(text);
}

// The quit hook runs at most once, whichever way the program ends, so that
// ending the program again from inside the hook goes straight to shutdown.
void runQuitHookOnce() {
  if (runtime.quitHookCalled) return;
  runtime.quitHookCalled = true;
  if (UserFunctionPointer hook = lookupUserFunction("VXL_ON_QUIT")) hook();
}

}  // namespace

void raiseRuntimeError(int32_t code) {
  setErrorCode(code);
  endProgram();
}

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
