#pragma once
// Synthetic input for tests and tools: events enter the platform's queue
// exactly as the window system's own do, and a virtual joystick is attached
// as a real device would be.

#include <cstdint>

namespace vxl::platform {

void injectKey(void* window, int code, bool down);  // runtime key code
void injectMouseMotion(void* window, int32_t x, int32_t y, int32_t deltaX, int32_t deltaY);
void injectMouseButton(void* window, int button, bool down);  // 0 left, 1 right, 2 middle
void injectMouseWheel(void* window, int32_t steps);
// Switch Caps Lock or Num Lock on or off as the keyboard's lock keys would.
void injectCapsLock(bool on);
void injectNumLock(bool on);
// Asks the window system to give the keyboard focus to `window`, as a click
// on it would.
void requestKeyboardFocus(void* window);

// Attaches a virtual joystick; returns its device index, or -1. The joystick
// services must be running (startJoysticks).
int attachVirtualJoystick(const char* name, int axes, int buttons, int hats);
void detachVirtualJoystick(int deviceIndex);
void setVirtualJoystickAxis(int deviceIndex, int axis, int16_t value);
void setVirtualJoystickButton(int deviceIndex, int button, bool down);
// Hat position as hundredths of a degree (0, 4500, ..., 31500) or -1 for centred.
void setVirtualJoystickHat(int deviceIndex, int hat, int32_t pointOfView);

}  // namespace vxl::platform
