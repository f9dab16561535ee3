#pragma once
// The main window and its OpenGL context: a thin layer over SDL2 video.
// Window and context handles are opaque pointers (the SDL window and the SDL
// GL context); other subsystems receive the window handle as `void*`.

#include <string>

namespace vxl::platform {

// Starts the video and event subsystems once per process and keeps the screen
// saver and display power-off away while the program runs. False on failure.
bool initialiseVideo();
bool screenSaverAllowed();

// Creates a hidden window, centred on the desktop, titled "Vexlang" and
// carrying the program icon, whose client area is width x height and whose
// pixel format has an RGBA colour buffer, 24 depth bits, 8 stencil bits, double
// buffering and, when `samples` > 0, a multisample buffer with that many
// samples. Null when no such window can be made.
void* createWindow(int width, int height, int samples);
void destroyWindow(void* window);

void setWindowTitle(void* window, const char* title);  // Windows-1252 bytes
std::string windowTitle(void* window);
void showWindow(void* window);
void hideWindow(void* window);
void raiseWindow(void* window);  // to the top and active
void clientSize(void* window, int& width, int& height);
void setClientSize(void* window, int width, int height);
void centreWindow(void* window);
void setWindowDecorated(void* window, bool decorated);
void setWindowTopmost(void* window, bool topmost);

// Switches the display to a mode of exactly width x height (and bitsPerPixel,
// when not 0) and makes the window cover it. False when no such mode exists or
// the switch is refused; the window is then unchanged.
bool enterFullscreen(void* window, int width, int height, int bitsPerPixel);
void leaveFullscreen(void* window);

// The window system's own id of the window (the X11 window), or 0.
unsigned long nativeWindowId(void* window);

void desktopSize(int& width, int& height);
int desktopBitsPerPixel();
void beep(void* window);  // the system's warning sound

void* createContext(void* window);
bool makeCurrent(void* window, void* context);  // null context: release
void deleteContext(void* context);
void swapBuffers(void* window);

// Address of a GL entry point by name, or null.
void* glProcAddress(const char* name);

// Extension names of the window system's GL binding (GLX), separated by
// blanks; empty when unknown.
std::string windowSystemExtensions(void* window);

}  // namespace vxl::platform
