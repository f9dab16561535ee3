// A small user program for the lifecycle tests. argv[1] names the scenario;
// the program reports what it saw on standard output, one "key: value" line
// each, and ends the way the scenario says.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <chrono>

#include <vxl/core.h>
#include <vxl/program.h>

#include "core/errors.h"
#include "core/frame_clock.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "input/input_devices.h"
#include "platform/events.h"
#include "platform/input_events.h"
#include "platform/input_injection.h"
#include "platform/video.h"

namespace {

std::string scenario;
bool hookSawPause = false;
std::string pausedTitle;
int quitHookRuns = 0;
bool mainStarted = false;
bool deactivatedAtStart = false;

void report(const char* key, const std::string& value) {
  std::printf("%s: %s\n", key, value.c_str());
  std::fflush(stdout);
}

bool envFlag(const char* name) {
  const char* value = std::getenv(name);
  return value && std::strcmp(value, "1") == 0;
}

void settings(vxl::ProjectSettings& s) {
  s.windowWidth = 320;
  s.windowHeight = 200;
  // A slow first frame leaves the start-up's "Loading..." frame time to
  // receive window messages.
  s.frameRate = envFlag("PROBE_DEACTIVATE_AT_START") ? 2 : 60;
  s.debugMode = envFlag("PROBE_DEBUG_MODE");
  s.title = "Probe";
}

// Runs for every window message; while paused it notes the title and asks
// for the window to be activated again.
void messageHook() {
  if (!mainStarted && envFlag("PROBE_DEACTIVATE_AT_START") && !deactivatedAtStart) {
    deactivatedAtStart = true;
    vxl::platform::postMessage(vxl::runtime.window, vxl::platform::MessageKind::Deactivate);
    return;
  }
  if (!vxl::runtime.paused || hookSawPause) return;
  hookSawPause = true;
  pausedTitle = vxl::platform::windowTitle(vxl::runtime.window);
  if (envFlag("PROBE_AUTOPAUSE_OFF_WHILE_PAUSED")) vxl::setAutoPause(0);
  vxl::platform::postMessage(vxl::runtime.window, vxl::platform::MessageKind::Activate);
}

void quitHook() {
  ++quitHookRuns;
  report("quit hook", std::to_string(quitHookRuns));
  // Ending again from inside the hook must not run the hook a second time.
  if (scenario == "end-and-run") vxl::endAndRun(std::getenv("PROBE_COMMAND"));
  if (scenario == "quit-hook") vxl::endRun();
}

void pressKeys(std::initializer_list<int> codes) {
  // Keys count only while the window has the keyboard focus.
  vxl::platform::raiseWindow(vxl::runtime.window);
  const double start = vxl::now();
  while (!vxl::platform::isActiveWindow(vxl::runtime.window) && vxl::now() - start < 5000) vxl::presentFrame();
  for (int code : codes) vxl::platform::injectKey(vxl::runtime.window, code, true);
}

// Presents frames for up to two seconds; a scenario that should have ended
// the program by then reports that it is still running.
void presentFor(double milliseconds) {
  const double start = vxl::now();
  while (vxl::now() - start < milliseconds) vxl::presentFrame();
}

[[noreturn]] void mainRoutine() {
  mainStarted = true;
  report("since start ms", std::to_string(vxl::now() - vxl::runtime.timerBase));
  report("command line", vxl::commandLineText().c_str());
  report("error text", vxl::errorText().c_str());

  if (scenario == "end") {
    vxl::presentFrame();
    vxl::endRun();
  } else if (scenario == "escape" || scenario == "escape-disabled" || scenario == "back" || scenario == "alt-f4") {
    if (scenario == "escape-disabled") vxl::setEscapeEnds(0);
    if (scenario == "alt-f4")
      pressKeys({vxl::kLeftAltKey, vxl::kF4Key});
    else
      pressKeys({scenario == "back" ? vxl::kBackKey : vxl::kEscapeKey});
    presentFor(2000);
    report("still running", "yes");
    std::exit(3);
  } else if (scenario == "close") {
    vxl::presentFrame();
    vxl::platform::postMessage(vxl::runtime.window, vxl::platform::MessageKind::Close);
    presentFor(2000);
    report("still running", "yes");
    std::exit(3);
  } else if (scenario == "fatal") {
    vxl::setSourcePosition(3, 17);
    vxl::raiseRuntimeError(9);
  } else if (scenario == "start-deactivated") {
    report("deactivated at start", deactivatedAtStart ? "yes" : "no");
    report("paused", vxl::runtime.paused ? "yes" : "no");
    report("title", vxl::platform::windowTitle(vxl::runtime.window));
    vxl::endRun();
  } else if (scenario == "pause") {
    if (envFlag("PROBE_AUTOPAUSE_OFF")) vxl::setAutoPause(0);
    vxl::presentFrame();
    vxl::platform::postMessage(vxl::runtime.window, vxl::platform::MessageKind::Deactivate);
    vxl::presentFrame();  // takes the deactivation
    report("paused after deactivation", vxl::runtime.paused ? "yes" : "no");
    report("title after deactivation", vxl::platform::windowTitle(vxl::runtime.window));
    // The hook runs for messages that arrive while paused; this one lets it act.
    vxl::platform::postMessage(vxl::runtime.window, vxl::platform::MessageKind::Other);
    vxl::presentFrame();  // blocks while paused
    report("hook saw pause", hookSawPause ? "yes" : "no");
    report("title while paused", pausedTitle);
    report("title after", vxl::platform::windowTitle(vxl::runtime.window));
    vxl::endRun();
  } else if (scenario == "quit-hook" || scenario == "end-and-run") {
    vxl::endRun();
  } else if (scenario == "set-screen") {
    vxl::setScreen(200, 150, 0);
    int32_t w = 0, h = 0;
    vxl::screenSize(w, h);
    int cw = 0, ch = 0;
    vxl::platform::clientSize(vxl::runtime.window, cw, ch);
    report("screen", std::to_string(w) + "x" + std::to_string(h));
    report("client", std::to_string(cw) + "x" + std::to_string(ch));
    report("settings", std::to_string(vxl::runtime.settings.windowWidth) + "x" +
                           std::to_string(vxl::runtime.settings.windowHeight));
    // A negative size is no size: the screen, the window and the viewport stay.
    vxl::setScreen(-50, -40, 0);
    vxl::screenSize(w, h);
    vxl::platform::clientSize(vxl::runtime.window, cw, ch);
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    vxl::getViewport(vx, vy, vw, vh);
    report("screen after negative", std::to_string(w) + "x" + std::to_string(h));
    report("client after negative", std::to_string(cw) + "x" + std::to_string(ch));
    report("viewport after negative", std::to_string(vw) + "x" + std::to_string(vh));
    vxl::endRun();
  }
  report("unknown scenario", scenario);
  std::exit(4);
}

const vxl::UserFunction functions[] = {
    {messageHook, "VXL_WIN32_MSG"},
    {quitHook, "VXL_ON_QUIT"},
    {nullptr, nullptr},
};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, mainRoutine, functions};

// Picks the scenario before the runtime takes over main(). For a
// deactivation during start-up, a helper thread queues one message as soon
// as the "Loading..." frame has looked the message hook up, so that the hook
// runs inside start-up.
namespace {
struct ScenarioFromEnvironment {
  ScenarioFromEnvironment() {
    const char* value = std::getenv("PROBE_SCENARIO");
    scenario = value ? value : "";
    if (!envFlag("PROBE_DEACTIVATE_AT_START")) return;
    std::thread([] {
      while (vxl::runtime.messageHookState == -1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      vxl::platform::postMessage(vxl::runtime.window, vxl::platform::MessageKind::Other);
    }).detach();
  }
} scenarioFromEnvironment;
}  // namespace
