// A user program that carries "matrix.png" in a pack appended to itself and
// loads it the way the demo does: after changing into "Media", which does not
// exist beside it. It prints whether the strip loaded and its size.

#include <cstdio>

#include <vxl/core.h>
#include <vxl/files.h>
#include <vxl/gfx2d.h>
#include <vxl/program.h>

namespace {

void settings(vxl::ProjectSettings& s) {
  s.windowWidth = 64;
  s.windowHeight = 64;
  s.frameRate = 60;
  s.title = "pack probe";
}

[[noreturn]] void run() {
  vxl::setCurrentDirectory("Media");
  const bool loaded = vxl::loadAnimationStrip("matrix.png", 0, 13, 14);
  int32_t width = 0, height = 0;
  vxl::getSpriteSize(0, width, height);
  std::printf("loaded %d size %d x %d\n", loaded ? 1 : 0, width, height);
  std::fflush(stdout);
  vxl::endRun();
}

const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, run, functions};
