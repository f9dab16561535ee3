// The demo user program "DureriZidizuriv": its settings, main routine and
// registry of user functions.

#include <vxl/core.h>
#include <vxl/program.h>

namespace {

void settings(vxl::ProjectSettings& s) {
  s.windowWidth = 640;
  s.windowHeight = 480;
  s.frameRate = 60;
  s.title = "DureriZidizuriv";
}

[[noreturn]] void mainRoutine() {
  for (;;) vxl::presentFrame();
}

const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, mainRoutine, functions};
