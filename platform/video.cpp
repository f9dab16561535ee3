/*
 * Wraps SDL2 video for the runtime: window creation and settings, full-screen mode switching, GL
 * contexts and a few X11 queries. Window handles cross the interface as void* and are cast back
 * with sdl(); context handles are SDL_GLContext values. initialiseVideo starts the subsystems the
 * other calls rely on. The GL attributes set in createWindow stay set for a later createContext on
 * that window. The X11 helpers give 0, an empty string or no effect when the window is not on X11.
 */
#include "platform/video.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/text_encoding.h"
#include "platform/window_icon.h"

namespace vxl::platform {

namespace {
SDL_Window* sdl(void* window) { return static_cast<SDL_Window*>(window); }
}  // namespace

bool initialiseVideo() {
  // Returns at once when video is already up, so repeated calls change neither the hints nor the
  // screen saver state.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  // A full-screen program stays in its mode when focus goes elsewhere; the
  // runtime's own pause handles inactivity.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // After this, screenSaverAllowed reports false.
  SDL_DisableScreenSaver();
  return true;
}

bool screenSaverAllowed() { return SDL_IsScreenSaverEnabled() == SDL_TRUE; }

void* createWindow(int width, int height, int samples) {
  // Clears attributes left by an earlier window, so each request starts from SDL's defaults.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // An alpha channel is requested only together with multisampling; samples of 0 or less request
  // neither.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, samples > 0 ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
  // The window stays hidden until showWindow is called.
  SDL_Window* window = SDL_CreateWindow("Vexlang", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return nullptr;
  if (SDL_Surface* icon = createWindowIcon()) {
    SDL_SetWindowIcon(window, icon);
    // The icon surface is freed right after it is handed to SDL.
    SDL_FreeSurface(icon);
  }
  return window;
}

void destroyWindow(void* window) {
  if (window) SDL_DestroyWindow(sdl(window));
}

void setWindowTitle(void* window, const char* title) {
  // The title is converted from Windows-1252 to UTF-8, and the temporary lives until
  // SDL_SetWindowTitle returns.
  SDL_SetWindowTitle(sdl(window), windowsToUtf8(title).c_str());
}
// Gives SDL's UTF-8 title, not the Windows-1252 bytes passed to setWindowTitle.
std::string windowTitle(void* window) { return SDL_GetWindowTitle(sdl(window)); }
void showWindow(void* window) { SDL_ShowWindow(sdl(window)); }
void hideWindow(void* window) { SDL_HideWindow(sdl(window)); }
void raiseWindow(void* window) { SDL_RaiseWindow(sdl(window)); }
void clientSize(void* window, int& width, int& height) { SDL_GetWindowSize(sdl(window), &width, &height); }
void setClientSize(void* window, int width, int height) { SDL_SetWindowSize(sdl(window), width, height); }
void centreWindow(void* window) {
  SDL_SetWindowPosition(sdl(window), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}
void setWindowDecorated(void* window, bool decorated) {
  SDL_SetWindowBordered(sdl(window), decorated ? SDL_TRUE : SDL_FALSE);
}
void setWindowTopmost(void* window, bool topmost) {
  SDL_SetWindowAlwaysOnTop(sdl(window), topmost ? SDL_TRUE : SDL_FALSE);
}

namespace {
bool findMode(int display, int width, int height, int bitsPerPixel, SDL_DisplayMode& found) {
  // Takes the first mode in SDL's list with the exact size; bitsPerPixel 0 accepts any depth.
  for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    if (mode.w != width || mode.h != height) continue;
    if (bitsPerPixel != 0 && static_cast<int>(SDL_BITSPERPIXEL(mode.format)) != bitsPerPixel) continue;
    found = mode;
    return true;
  }
  return false;
}
}  // namespace

bool enterFullscreen(void* window, int width, int height, int bitsPerPixel) {
  int display = SDL_GetWindowDisplayIndex(sdl(window));
  if (display < 0) display = 0;
  SDL_DisplayMode mode;
  // The second search ignores depth. E.g. a 16-bit request on a display listing only a 32-bit
  // 1024x768 mode gets that 32-bit mode.
  if (!findMode(display, width, height, bitsPerPixel, mode) && !findMode(display, width, height, 0, mode))
    return false;
  // The mode is set before the switch, because SDL_WINDOW_FULLSCREEN uses the window's display
  // mode.
  if (SDL_SetWindowDisplayMode(sdl(window), &mode) != 0) return false;
  return SDL_SetWindowFullscreen(sdl(window), SDL_WINDOW_FULLSCREEN) == 0;
}

void leaveFullscreen(void* window) { SDL_SetWindowFullscreen(sdl(window), 0); }

unsigned long nativeWindowId(void* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Gives 0 for a null window, a failed query or a window system other than X11.
  if (!window || !SDL_GetWindowWMInfo(sdl(window), &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void desktopSize(int& width, int& height) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    width = mode.w;
    height = mode.h;
  } else {
    // Both become 0 when the desktop mode of display 0 cannot be read.
    width = height = 0;
  }
}

int desktopBitsPerPixel() {
  SDL_DisplayMode mode;
  // Falls back to 32 when the desktop mode of display 0 cannot be read.
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
  return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
}

namespace {
bool x11Display(void* window, Display*& display) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(sdl(window), &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  return true;
}
}  // namespace

void beep(void* window) {
  Display* display = nullptr;
  if (x11Display(window, display)) {
    // A percent of 0 rings at the server's base volume. The flush sends the request now instead of
    // waiting for the next one.
    XBell(display, 0);
    XFlush(display);
  }
}

void* createContext(void* window) { return SDL_GL_CreateContext(sdl(window)); }
bool makeCurrent(void* window, void* context) {
  return SDL_GL_MakeCurrent(sdl(window), static_cast<SDL_GLContext>(context)) == 0;
}
void deleteContext(void* context) {
  if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}
void swapBuffers(void* window) { SDL_GL_SwapWindow(sdl(window)); }

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

std::string windowSystemExtensions(void* window) {
  Display* display = nullptr;
  if (!x11Display(window, display)) return {};
  using QueryExtensions = const char* (*)(Display*, int);
  // Looked up through SDL's GL loader; without the GLX function the result is empty.
  auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (!query) return {};
  const char* text = query(display, DefaultScreen(display));
  // A null answer gives an empty string, not a string built from a null pointer.
  return text ? text : "";
}

}  // namespace vxl::platform
