#pragma once
// Event side of the platform input layer. An event watch sees every
// keyboard, mouse and wheel event as it enters the queue, whether the window
// system produced it or a program pushed it, and keeps a live state from
// them. The input object samples that state; the main loop's message pump
// still receives every event.

#include <cstdint>

namespace vxl::platform {

// Installs the event watch (one per process, counted by its users) and
// clears the live state. False when the platform's event layer cannot run.
bool startInputEvents();
// Pairs with a successful start; the last user removes the watch.
void stopInputEvents();
// Lets the window system deliver pending events (they stay queued for the
// main loop's pump).
void pumpInputEvents();

// The window has keyboard focus.
bool isActiveWindow(void* window);

// Live keyboard state by runtime key code: 0x80 = down, else 0.
void copyKeyboardState(uint8_t state[256]);

struct MouseMotion {
  int32_t x = 0, y = 0;            // last cursor position in the window
  int32_t deltaX = 0, deltaY = 0;  // relative movement since the last take
  int32_t wheel = 0;               // wheel steps since the last take, + = away from the user
};
// Returns and clears the accumulated movement and wheel steps.
MouseMotion takeMouseMotion();
// Sets the tracked cursor position and drops accumulated movement.
void resetMouseMotion(int32_t x, int32_t y);
// Buttons down: bit 0 left, bit 1 right, bit 2 middle.
uint32_t mouseButtons();

// Cursor position in the window's client coordinates, from the window system.
bool queryCursorPosition(void* window, int32_t& x, int32_t& y);
// Moves the system cursor (and the tracked position) to a client position.
void warpCursor(void* window, int32_t x, int32_t y);
// Relative mode: the cursor is hidden and held in place, only movement is
// reported. False when the window system refuses it.
bool setRelativeMouse(bool on);
void showSystemCursor(bool shown);

}  // namespace vxl::platform
