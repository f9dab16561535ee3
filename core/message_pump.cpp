/*
 * Drains the platform message queue, optionally running a user hook before each message is taken.
 * It acts on the main window's activation, deactivation and close messages through the global
 * runtime state. Pausing records the state and marks the window title.
 */
#include "core/message_pump.h"

#include "core/errors.h"
#include "core/runtime_state.h"
#include "platform/events.h"
#include "platform/video.h"

namespace vxl {

void pumpMessages(OpenGLDodureda* /*renderer*/, void (*hook)()) {
  platform::WindowMessage message;
  if (hook) {
    while (platform::peekMessage(message)) {
      hook();
      // A message that the peek saw but the take did not return is skipped; the loop ends only
      // when the peek finds nothing.
      if (platform::takeMessage(message)) windowProcedure(message);
    }
  } else {
    while (platform::peekMessage(message))
      if (platform::takeMessage(message)) windowProcedure(message);
  }
}

void setPaused(bool paused) {
  runtime.paused = paused;
  if (!runtime.window) return;
  if (paused) {
    // The base title stays in runtime.windowTitle, so resuming restores it exactly.
    TextValue title = runtime.windowTitle + " <pause>";
    platform::setWindowTitle(runtime.window, title.c_str());
  } else {
    platform::setWindowTitle(runtime.window, runtime.windowTitle.c_str());
  }
}

void windowProcedure(const platform::WindowMessage& message) {
  switch (message.kind) {
    case platform::MessageKind::Activate:
      // A pause entered earlier always ends on reactivation, even if the
      // automatic pause was switched off meanwhile: otherwise nothing could
      // ever resume the program.
      if (!runtime.settings.debugMode && (runtime.autoPause || runtime.paused)) setPaused(false);
      break;
    case platform::MessageKind::Deactivate:
      if (!runtime.settings.debugMode && runtime.autoPause) setPaused(true);
      break;
    case platform::MessageKind::Close:
      // endProgram never returns, so the Close case never falls through into Other.
      endProgram();
    case platform::MessageKind::Other:
      break;
  }
}

void (*resolveMessageHook())() {
  // -1 marks "not looked up". Storing 0 when the function is absent keeps a missing hook from
  // being searched for on every pump.
  if (runtime.messageHookState == -1) {
    runtime.messageHook = lookupUserFunction("VXL_WIN32_MSG");
    runtime.messageHookState = runtime.messageHook ? 1 : 0;
  }
  return runtime.messageHook;
}

}  // namespace vxl
