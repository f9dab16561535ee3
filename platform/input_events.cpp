/*
 * One process-wide snapshot of keys, cursor, wheel and buttons is kept. An SDL event watch updates
 * it on whichever thread pushes the event, and the input object reads it under the same mutex.
 * startInputEvents and stopInputEvents count their users, so the watch is added once and removed
 * by the last stop. Each call still pairs its own init and quit of the SDL event subsystem.
 */
#include "platform/input_events.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "platform/input_keyboard.h"

namespace vxl::platform {
namespace {

struct LiveInput {
  std::mutex lock;  // events may be pushed from any thread
  // Indexed by the runtime key code from keyCodeForScancode: 0x80 means down, 0 means up.
  uint8_t keys[256] = {};
  MouseMotion motion;
  uint32_t buttons = 0;
};

LiveInput live;
int watchUsers = 0;  // input objects that started the watch

// Left, right and middle map to bits 0, 1 and 2. Other buttons map to 0 and change nothing.
uint32_t buttonBit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

// Deltas and wheel steps accumulate until takeMouseMotion, while the position is overwritten by
// each motion event.
int SDLCALL watchInputEvent(void*, SDL_Event* event) {
  std::lock_guard<std::mutex> guard(live.lock);
  switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Keys with no runtime code, where the result is 0, are ignored.
      if (int code = keyCodeForScancode(event->key.keysym.scancode))
        live.keys[code] = event->type == SDL_KEYDOWN ? 0x80 : 0;
      break;
    case SDL_MOUSEMOTION:
      live.motion.x = event->motion.x;
      live.motion.y = event->motion.y;
      live.motion.deltaX += event->motion.xrel;
      live.motion.deltaY += event->motion.yrel;
      break;
    case SDL_MOUSEBUTTONDOWN:
      live.buttons |= buttonBit(event->button.button);
      break;
    case SDL_MOUSEBUTTONUP:
      live.buttons &= ~buttonBit(event->button.button);
      break;
    case SDL_MOUSEWHEEL: {
      int32_t steps = event->wheel.y;
      // A flipped wheel reports y inverted, so it is negated to keep positive meaning away from
      // the user.
      if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      live.motion.wheel += steps;
      break;
    }
    default:
      break;
  }
  return 0;
}

void clearLiveState() {
  std::lock_guard<std::mutex> guard(live.lock);
  std::memset(live.keys, 0, sizeof live.keys);
  live.motion = MouseMotion{};
  live.buttons = 0;
}

}  // namespace

bool startInputEvents() {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
  if (watchUsers++ == 0) SDL_AddEventWatch(watchInputEvent, nullptr);
  // The state is cleared on every start, even by a second user, so anything gathered earlier is
  // dropped.
  clearLiveState();
  return true;
}

void stopInputEvents() {
  if (watchUsers == 0) return;
  if (--watchUsers == 0) {
    SDL_DelEventWatch(watchInputEvent, nullptr);
    clearLiveState();
  }
  // This runs on every stop, matching the subsystem init made by each successful start.
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void pumpInputEvents() {
  if (SDL_WasInit(SDL_INIT_EVENTS) != 0) SDL_PumpEvents();
}

bool isActiveWindow(void* window) {
  return window != nullptr && SDL_GetKeyboardFocus() == static_cast<SDL_Window*>(window);
}

void copyKeyboardState(uint8_t state[256]) {
  std::lock_guard<std::mutex> guard(live.lock);
  std::memcpy(state, live.keys, sizeof live.keys);
}

MouseMotion takeMouseMotion() {
  std::lock_guard<std::mutex> guard(live.lock);
  MouseMotion taken = live.motion;
  // The position is kept and only the accumulated amounts reset, so a second take right after the
  // first gives zero deltas.
  live.motion.deltaX = live.motion.deltaY = live.motion.wheel = 0;
  return taken;
}

void resetMouseMotion(int32_t x, int32_t y) {
  std::lock_guard<std::mutex> guard(live.lock);
  live.motion = MouseMotion{};
  live.motion.x = x;
  live.motion.y = y;
}

uint32_t mouseButtons() {
  std::lock_guard<std::mutex> guard(live.lock);
  return live.buttons;
}

bool queryCursorPosition(void* window, int32_t& x, int32_t& y) {
  if (window == nullptr) return false;
  int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
  SDL_GetGlobalMouseState(&globalX, &globalY);
  SDL_GetWindowPosition(static_cast<SDL_Window*>(window), &windowX, &windowY);
  // The result is the global position minus the window position: a cursor at 500,300 with the
  // window at 100,50 gives 400,250.
  x = globalX - windowX;
  y = globalY - windowY;
  return true;
}

void warpCursor(void* window, int32_t x, int32_t y) {
  if (window == nullptr) return;
  SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window), x, y);
  // The tracked position is set at once, without waiting for any motion event the warp may
  // produce.
  std::lock_guard<std::mutex> guard(live.lock);
  live.motion.x = x;
  live.motion.y = y;
}

bool setRelativeMouse(bool on) {
  return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0;
}

void showSystemCursor(bool shown) {
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace vxl::platform
