// Calling user functions by name, debugger messages, assertions and
// breakpoints.

#include <string>

#include <vxl/core.h>
#include <vxl/system.h>

#include "core/errors.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "input/input_devices.h"
#include "platform/system_info.h"
#include "platform/video.h"
#include "system/debugger.h"
#include "values/number_conversion.h"

namespace vxl {

void sendDebuggerText(const std::string& text) {
  if (platform::debuggerAttached()) platform::writeDebuggerMessage("TX" + text);
}

double callByName(const TextValue& name) {
  if (UserFunctionPointer function = lookupUserFunction(name.c_str())) {
    function();
    return 1;
  }
  if (name.view() != "VXL_ON_QUIT" && name.view() != "VXL_WIN32_MSG")
    sendDebuggerText("CALLBYNAME \"" + std::string(name.view()) + "\" *** failed ***\n");
  return 0;
}

void callMessageHook() {
  // Looked up once, separately from the present-frame command's own cache.
  static bool resolved = false;
  static UserFunctionPointer hook = nullptr;
  if (!resolved) {
    hook = lookupUserFunction("VXL_WIN32_MSG");
    resolved = true;
  }
  if (hook) hook();
}

void debugOutput(const TextValue& text) { sendDebuggerText(std::string(text.view())); }

void debugAssert(double value) {
  const int32_t v = integerArgument(value);
  if (v == 0) return;
  sendDebuggerText("Assertion: Value = " + std::to_string(v) + "\n");
  runtime.errorCode = 21;
  runtime.errorLine = runtime.currentLine;
  endProgram();
}

double breakpoint(double number) {
  if (!platform::debuggerAttached()) return 0;
  // The window comes back at the next frame only in programs built for the
  // debugger, so only those hide it.
  if (runtime.settings.debugMode && runtime.window) platform::hideWindow(runtime.window);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(integerArgument(number)));
  platform::writeDebuggerMessage(std::string("BP") + hex);
  runtime.paused = false;
  if (runtime.input) {
    runtime.input->pollKeyboard();
    runtime.input->markMouseUpdatePending();
  }
  runtime.bringToFront = true;
  return 1;
}

}  // namespace vxl
