#pragma once
// Commands of the runtime core: the frame loop, the screen and viewport, the
// error state and the end of the program.

#include <cstdint>

#include <vxl/program.h>
#include <vxl/text_value.h>

namespace vxl {

// Ends every frame: polls input (Escape or the Back key, and Alt+F4, end the
// program), pumps window messages, swaps the buffers, waits for the next
// frame slot, and resets the 2D state for the next frame. Blocks while the
// program is paused.
void presentFrame();

// Pause when the window loses focus (non-zero = on; on at start).
void setAutoPause(double on);
// Whether the Escape key ends the program (non-zero = on; on at start).
void setEscapeEnds(double on);
// The process command line, whole and unsplit.
TextValue commandLineText();
// The window system's id of the main window.
double mainWindowHandle();

// Sets the screen (client) size, 0 or less keeping a dimension, and switches to a
// full-screen display mode (non-zero) or to a window; then presents five frames.
void setScreen(double width, double height, double fullscreen);
void screenSize(double& width, double& height);
void screenSize(int32_t& width, int32_t& height);
double isFullscreen();  // 1 while a full-screen display mode is active, else 0
// The 2D viewport, y counted from the top; a width or height of 0 or less
// covers the whole screen.
void setViewport(double x, double y, double width, double height);
void getViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height);
void getViewport(double& x, double& y, double& width, double& height);

// The last error as text: the four-digit code, a blank and its meaning,
// e.g. "0003 no such file".
TextValue errorText();
// The source position now running (programs built for the debugger).
void setSourcePosition(double module, double line);

// Ends the program with error code 0: quit hook, shutdown, exit code 0.
[[noreturn]] void endRun();
// Ends the program like endRun and starts `commandLine` as a new process.
[[noreturn]] void endAndRun(const TextValue& commandLine);

}  // namespace vxl

// ---- Timer commands ----

namespace vxl {

// Milliseconds since the user program started (0 at its first statement);
// keeps counting while the program is paused.
double sinceStartTimer();
// Milliseconds between the starts of the last two presentFrame() calls;
// never 0 or negative (1 before the first frame).
double frameDuration();
// Sleeps for the given milliseconds, truncated to a whole number; 0 or less
// does not sleep.
void sleepMilliseconds(double milliseconds);
// Limits presentFrame() to n frames per second (truncated); n <= 0 allows at
// most one frame per 2 ms.
void setFrameRate(double framesPerSecond);

}  // namespace vxl
