#pragma once
// The window message pump and the main window's procedure.

namespace vxl {

class OpenGLDodureda;

namespace platform {
struct WindowMessage;
}

// Dispatches every pending message. With a hook, the hook runs for each
// message while it is still queued, then the message is taken and dispatched.
void pumpMessages(OpenGLDodureda* renderer, void (*hook)());

// Acts on one message: focus loss and gain pause and resume the program
// (unless built for the debugger or with the automatic pause off); a close
// request ends the program.
void windowProcedure(const platform::WindowMessage& message);

// Enters or leaves the pause; the window title carries " <pause>" while paused.
void setPaused(bool paused);

// The user's "VXL_WIN32_MSG" function, looked up once and then cached.
void (*resolveMessageHook())();

}  // namespace vxl
