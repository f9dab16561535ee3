// A user program for the start-up test: loads the WAV named by PROBE_WAV into
// sound 0, plays it, changes the screen mode while it plays, and reports
// what it saw as "key: value" lines.

#include <cstdio>
#include <cstdlib>

#include <vxl/core.h>
#include <vxl/program.h>
#include <vxl/sound.h>

namespace {

void report(const char* key, double value) {
  std::printf("%s: %g\n", key, value);
  std::fflush(stdout);
}

void settings(vxl::ProjectSettings& s) {
  s.windowWidth = 320;
  s.windowHeight = 200;
  s.title = "Sound probe";
}

void run() {
  const char* name = std::getenv("PROBE_WAV");
  report("loaded", vxl::loadSound(name ? name : "", 0, 2));
  const double channel = vxl::playSound(0, 0, 1);
  report("channel", channel);
  vxl::setScreen(400, 300, 0);
  report("playing after set screen", vxl::soundPlaying(channel));
  double start = vxl::sinceStartTimer();
  while (vxl::sinceStartTimer() - start < 200) vxl::presentFrame();
  const double second = vxl::playSound(0, 0, 1);
  report("second channel", second);
  start = vxl::sinceStartTimer();
  while (vxl::soundPlaying(second) && vxl::sinceStartTimer() - start < 3000) vxl::presentFrame();
  report("finished", !vxl::soundPlaying(channel) && !vxl::soundPlaying(second));
  vxl::endRun();
}

const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, run, functions};
