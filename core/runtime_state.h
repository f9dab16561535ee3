#pragma once
// The one global record of runtime state. It owns every runtime object for
// the life of the process; start-up creates them in a fixed order and the
// shutdown sequence releases them in another (runtime/shutdown.cpp).

#include <cstdint>

#include <vxl/program.h>
#include <vxl/text_value.h>

namespace vxl {

class OpenGLDodureda;
class Dodureda3D;
class InputDevices;
class SoundDevice;
struct SoundTable;
struct NetworkState;
struct PackResolver;
class ShaderTable;

struct RuntimeState {
  ProjectSettings settings;
  TextValue commandLine;
  const UserFunction* userFunctions = nullptr;  // the user program's registry

  // Owned subsystem objects; null before start-up and after shutdown.
  OpenGLDodureda* renderer = nullptr;
  Dodureda3D* engine3D = nullptr;
  ShaderTable* shaders = nullptr;  // shader programs; joins the 3D engine when it comes
  NetworkState* network = nullptr;
  InputDevices* input = nullptr;
  SoundDevice* sound = nullptr;
  SoundTable* samples = nullptr;
  PackResolver* memoryResolver = nullptr;  // loaders and file channels: "mem://" names
  PackResolver* fileResolver = nullptr;    // callers that need a real disk file

  void* window = nullptr;  // platform window of the main window
  TextValue windowTitle;
  int32_t currentFont = 0;

  // Frame clock source, chosen once at start-up (core/frame_clock.h).
  bool usePerformanceCounter = false;
  double counterFrequency = 0;

  // Frame clock readings in milliseconds.
  double frameTime = 0;
  double previousFrameTime = 0;
  double timerBase = 0;

  bool autoPause = false;
  bool paused = false;
  bool bringToFront = false;
  bool escapeEnds = true;
  int32_t messageHookState = -1;  // -1 not looked up, 1 found, 0 absent
  void (*messageHook)() = nullptr;
  bool quitHookCalled = false;

  // Error state: see core/errors.h.
  int32_t errorCode = 0;
  int32_t errorLine = 0;
  int32_t currentLine = 0;
  int32_t currentModule = 0;
};

extern RuntimeState runtime;

}  // namespace vxl
