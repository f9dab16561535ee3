// A small program for the system-service tests that must run in a process
// of their own (ending the program, tracing, the standard streams). argv[1]
// names the scenario; results go to standard output as "key: value" lines.

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>

#include <vxl/system.h>
#include <vxl/program.h>

#include "core/runtime_state.h"

namespace {

void report(const char* key, const std::string& value) {
  std::printf("%s: %s\n", key, value.c_str());
  std::fflush(stdout);
}

void hello() { report("hello", "called"); }
void quitHook() { report("quit hook", "error " + std::to_string(vxl::runtime.errorCode)); }

const vxl::UserFunction kFunctions[] = {{hello, "Hello"}, {quitHook, "VXL_ON_QUIT"}, {nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  vxl::runtime.userFunctions = kFunctions;
  const std::string scenario = argv[1];
  if (scenario == "assert") {
    vxl::runtime.currentLine = 42;
    vxl::debugAssert(0);
    report("after assert 0", "yes");
    vxl::debugAssert(3.7);
    report("after assert 3", "yes");  // never reached
  } else if (scenario == "breakpoint") {
    report("breakpoint", std::to_string(static_cast<int>(vxl::breakpoint(255))));
  } else if (scenario == "messages") {
    vxl::debugOutput("plain text");
    report("call Hello", std::to_string(static_cast<int>(vxl::callByName("Hello"))));
    report("call hello", std::to_string(static_cast<int>(vxl::callByName("hello"))));
    vxl::callByName("VXL_WIN32_MSG");  // the hook names never leave a message
    vxl::TextValue module = "libNoSuchLibraryAnywhere.so";
    report("bind", vxl::bindExternal(module, "f") ? "found" : "null");
  } else if (scenario == "libraries" && argc == 4) {
    // Loads the second library named, then the first one twice.
    vxl::TextValue first = argv[2], second = argv[3], again = argv[2];
    std::string bound = std::to_string(vxl::bindExternal(second, "vxlProbeAnswer") != nullptr);
    bound += std::to_string(vxl::bindExternal(first, "vxlProbeAnswer") != nullptr);
    bound += std::to_string(vxl::bindExternal(again, "vxlProbeAnswer") != nullptr);
    report("bound", bound);
  } else if (scenario == "echo-lines") {
    // Reads lines until the end of the input and writes back their lengths.
    for (;;) {
      vxl::TextValue line = vxl::readStandardInput();
      if (line.empty()) break;
      vxl::writeStandardOutput(std::to_string(line.length).c_str());
      vxl::writeStandardOutput("|");
      vxl::writeStandardError("e");
    }
    vxl::writeStandardOutput("end\n");
  } else if (scenario == "console") {
    vxl::openConsole();
    std::fprintf(stderr, "stdout is a terminal: %d\n", isatty(1));
  } else {
    return 2;
  }
  return 0;
}
