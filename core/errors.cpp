/*
 * Keeps the runtime's error code and the line it was set on in the global runtime record, turns
 * codes into text, appends lines to an error log in the temporary folder, and ends the program on
 * a runtime error. For the recorded line to be the failing one, setSourcePosition must run before
 * setErrorCode.
 */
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
  // %.4d pads the code to at least four digits, so code 7 gives "0007 out of memory".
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
  // Up to five opens are tried one after another, with no wait between them.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) continue;
    std::fputs(text ? text : "", file);
    std::fputs("\r\n", file);
    std::fclose(file);
    return;
  }
}

void appendLogNumber(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  appendLogLine(text);
}

void raiseRuntimeError(int32_t code) {
  // The code and the current line are recorded before endProgram, which does not return.
  setErrorCode(code);
  endProgram();
}

}  // namespace vxl
