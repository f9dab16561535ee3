#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <vxl/core.h>
#include <vxl/gfx2d.h>
#include <vxl/program.h>

#include "core/errors.h"
#include "core/frame_clock.h"
#include "core/message_pump.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "runtime/startup.h"
#include "files/pack_resolver.h"
#include "gfx2d/font.h"
#include "gfx2d/shader_table.h"
#include "gfx3d/engine.h"
#include "system/debugger.h"
#include "input/input_devices.h"
#include "sound/sound_device.h"
#include "net/network_state.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/video.h"
#include "values/random.h"

namespace vxl {

namespace {

// The command line as one text, the way a shell would have read it back.
std::string joinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i) line += ' ';
    std::string argument = argv[i] ? argv[i] : "";
    bool quote = argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
    if (!quote) {
      line += argument;
      continue;
    }
    line += '"';
    for (char c : argument) {
      if (c == '"') line += '\\';
      line += c;
    }
    line += '"';
  }
  return line;
}

void resetTimers() {
  runtime.frameTime = runtime.previousFrameTime = runtime.timerBase = now();
}

}  // namespace

std::string programFolder() {
  std::string path = platform::executablePath();
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool startUp(bool show) {
  std::remove(errorLogPath().c_str());
  runtime.autoPause = true;
  initTimerSource();
  appendLogLine("Init GFX");

  const ProjectSettings& settings = runtime.settings;
  runtime.renderer = new OpenGLDodureda();
  if (!runtime.renderer->openWindow(settings.windowWidth, settings.windowHeight, 0, settings.frameRate,
                                    settings.multisampleSamples))
    return false;
  OpenGLDodureda& renderer = *runtime.renderer;

  runtime.window = renderer.window;
  platform::setWindowTitle(renderer.window, settings.title.c_str());
  runtime.windowTitle = settings.title;

  // timerBase is still 0, so the seed is the clock's integer milliseconds;
  // past 2^31 ms of uptime they wrap rather than saturate, so seeds still vary.
  seedRandomGenerator(static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(now() - runtime.timerBase))));
  createNetworkState();
  runtime.engine3D = new Dodureda3D(runtime.renderer);
  runtime.shaders = new ShaderTable();  // the shader programs, beside the 3D engine
  shaderDebugOutput = [](const char* text) { sendDebuggerText(text); };
  runtime.input = new InputDevices();
  runtime.sound = new SoundDevice();
  runtime.samples = new SoundTable();

  if (settings.fullscreen)
    renderer.setFullscreen();
  else
    renderer.setWindowed();

  runtime.input->initialise(renderer.window, settings.hidePointer != 0);
  // Without an audio device start-up goes on; sounds then stay empty.
  openSoundDevice(renderer.window);
  runtime.input->setWindow(renderer.window);
  setSoundWindow(renderer.window);
  runtime.currentFont = 0;

  createPackResolvers(platform::executablePath());
  platform::changeWorkingDirectory(programFolder());
  renderer.sprites.clearTileSet(0);
  glClear(GL_COLOR_BUFFER_BIT);

  resetTimers();
  renderer.swapAndWait(nullptr);
  renderer.resetProjection(0, 0, 0, 0);

  loadFont("", 0);  // an empty name never resolves: font 0 gets the built-in font
  drawLoadingText();
  presentFrame();
  loadStartupFont();
  selectFont(0);

  // A pause entered during start-up ends here, and with it the " <pause>"
  // in the title, which would otherwise stay while the program runs.
  if (runtime.paused) setPaused(false);
  // The window's cursor is the arrow already: the window system's default.
  resetTimers();

  if (!show) {
    renderer.hideWindow();
    platform::hideWindow(runtime.window);
  }
  runtime.input->applyPointerMode(settings.hidePointer != 0);
  appendLogLine("Init Finalized");
  return true;
}

void runProgram(int argc, char** argv, const UserProgram& program) {
  runtime.commandLine = joinCommandLine(argc, argv).c_str();
  runtime.userFunctions = program.functions;
  if (program.settings) program.settings(runtime.settings);

  if (!startUp(true)) {
    // Without a window there is nothing the program could show or be ended
    // with, so it ends here instead of running blind.
    std::fputs("Vexlang: the window or its OpenGL context could not be created\n", stderr);
    endProgram();
  }
  runtime.errorLine = 0;
  runtime.errorCode = 0;
  runtime.currentLine = 0;

  if (program.main) program.main();
  endProgram();
}

}  // namespace vxl
