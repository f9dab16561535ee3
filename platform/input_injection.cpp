/*
 * Synthetic keyboard, mouse and wheel events are pushed into the SDL queue, where the input event
 * watch sees them like real ones. Lock modifiers are set directly, and virtual joysticks are
 * driven through SDL. Each virtual joystick is opened once when attached; every update finds that
 * handle again by device index, and detach closes it.
 */
#include "platform/input_injection.h"

#include <SDL.h>

#include "platform/input_keyboard.h"

namespace vxl::platform {
namespace {

// Window ID 0 is used when no window is given.
uint32_t windowId(void* window) {
  return window != nullptr ? SDL_GetWindowID(static_cast<SDL_Window*>(window)) : 0;
}

// A virtual joystick is addressed through an opened handle of its own, kept
// for as long as it is attached.
SDL_Joystick* virtualHandle(int deviceIndex) {
  // The handle opened at attach is found by instance ID without opening another. A negative ID
  // means there is no device at that index.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  return id >= 0 ? SDL_JoystickFromInstanceID(id) : nullptr;
}

// pointOfView is in hundredths of a degree clockwise from up, as the eight listed values show. Any
// other value, including angles in between, centers the hat.
uint8_t hatOfPointOfView(int32_t pointOfView) {
  switch (pointOfView) {
    case 0: return SDL_HAT_UP;
    case 4500: return SDL_HAT_RIGHTUP;
    case 9000: return SDL_HAT_RIGHT;
    case 13500: return SDL_HAT_RIGHTDOWN;
    case 18000: return SDL_HAT_DOWN;
    case 22500: return SDL_HAT_LEFTDOWN;
    case 27000: return SDL_HAT_LEFT;
    case 31500: return SDL_HAT_LEFTUP;
    default: return SDL_HAT_CENTERED;
  }
}

}  // namespace

void injectKey(void* window, int code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = windowId(window);
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  // The runtime key code is turned back into a scancode so the watch's keyCodeForScancode maps it
  // to the same code. The key symbol follows from the current layout.
  event.key.keysym.scancode = static_cast<SDL_Scancode>(scancodeForKeyCode(code));
  event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
  SDL_PushEvent(&event);
}

void injectMouseMotion(void* window, int32_t x, int32_t y, int32_t deltaX, int32_t deltaY) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = windowId(window);
  event.motion.x = x;
  event.motion.y = y;
  // The relative fields carry the delta, so the watch accumulates it exactly as it does for real
  // movement.
  event.motion.xrel = deltaX;
  event.motion.yrel = deltaY;
  SDL_PushEvent(&event);
}

void injectMouseButton(void* window, int button, bool down) {
  static constexpr uint8_t kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  // Button 0 is left, 1 right and 2 middle, matching the bit order of mouseButtons; any other
  // number is ignored.
  if (button < 0 || button > 2) return;
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = windowId(window);
  event.button.button = kButtons[button];
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  SDL_PushEvent(&event);
}

void injectMouseWheel(void* window, int32_t steps) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = windowId(window);
  event.wheel.y = steps;
  // The direction is normal, so the watch does not negate the steps.
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&event);
}

void injectCapsLock(bool on) {
  const SDL_Keymod mods = SDL_GetModState();
  // Only SDL's modifier state changes; no key event is queued.
  SDL_SetModState(static_cast<SDL_Keymod>(on ? (mods | KMOD_CAPS) : (mods & ~KMOD_CAPS)));
}

void injectNumLock(bool on) {
  const SDL_Keymod mods = SDL_GetModState();
  SDL_SetModState(static_cast<SDL_Keymod>(on ? (mods | KMOD_NUM) : (mods & ~KMOD_NUM)));
}

void requestKeyboardFocus(void* window) {
  if (window != nullptr) SDL_SetWindowInputFocus(static_cast<SDL_Window*>(window));
}

int attachVirtualJoystick(const char* name, int axes, int buttons, int hats) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // The counts are narrowed to the Uint16 fields of the descriptor.
  desc.naxes = static_cast<Uint16>(axes);
  desc.nbuttons = static_cast<Uint16>(buttons);
  desc.nhats = static_cast<Uint16>(hats);
  desc.name = name;
  int deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
  if (deviceIndex < 0) return -1;
  // The joystick is opened here and kept open so later updates can find its handle. If opening
  // fails, the device is detached again and -1 is returned.
  if (SDL_JoystickOpen(deviceIndex) == nullptr) {
    SDL_JoystickDetachVirtual(deviceIndex);
    return -1;
  }
  return deviceIndex;
}

void detachVirtualJoystick(int deviceIndex) {
  // The kept handle is closed before the device is detached.
  if (SDL_Joystick* joystick = virtualHandle(deviceIndex)) SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(deviceIndex);
}

void setVirtualJoystickAxis(int deviceIndex, int axis, int16_t value) {
  if (SDL_Joystick* joystick = virtualHandle(deviceIndex))
    SDL_JoystickSetVirtualAxis(joystick, axis, value);
}

void setVirtualJoystickButton(int deviceIndex, int button, bool down) {
  if (SDL_Joystick* joystick = virtualHandle(deviceIndex))
    SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void setVirtualJoystickHat(int deviceIndex, int hat, int32_t pointOfView) {
  if (SDL_Joystick* joystick = virtualHandle(deviceIndex))
    SDL_JoystickSetVirtualHat(joystick, hat, hatOfPointOfView(pointOfView));
}

}  // namespace vxl::platform
