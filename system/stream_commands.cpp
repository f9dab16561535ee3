// The standard streams, a console for them, and other programs.

#include <cstdio>
#include <cstring>
#include <string>

#include <vxl/system.h>

#include "platform/shell_process.h"
#include "platform/terminal.h"
#include "values/number_conversion.h"

namespace vxl {

void openConsole() { platform::attachTerminalWindow(); }

void writeStandardOutput(const TextValue& text) { std::fputs(text.c_str(), stdout); }

void writeStandardError(const TextValue& text) { std::fputs(text.c_str(), stderr); }

TextValue readStandardInput() {
  char line[4095] = {};
  if (!std::fgets(line, sizeof line, stdin)) return {};
  size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
  return line;
}

double runCommand(const TextValue& commandLine, double wait, double show, double& exitCode) {
  (void)show;  // programs open their own windows; there is no show state to pass
  exitCode = 0;
  int code = 0;
  if (!platform::runShellCommand(std::string(commandLine.view()), integerArgument(wait) != 0, code)) return 0;
  exitCode = code;
  return 1;
}

}  // namespace vxl
