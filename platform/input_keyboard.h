#pragma once
// Keyboard side of the platform input layer: translation between the
// platform's scancodes and the runtime's key codes (classic PC scan codes,
// see input/input_devices.h), and character lookup in the current layout.

namespace vxl::platform {

// Runtime key code (1..255) for a platform scancode; 0 when the key has none.
int keyCodeForScancode(int scancode);
// Platform scancode of a runtime key code; 0 when the code names no key.
int scancodeForKeyCode(int code);
// Runtime key code of the key the platform calls `name` ("Left", "Keypad 7",
// "AC Back"); 0 when there is no such key or it has no code.
int keyCodeForKeyName(const char* name);
// The character the key gives in the current keyboard layout without
// modifiers (for example 'a', '1', ';', ' ', or '7' on the keypad), or with
// Shift held ('A', '!', ':'); 0 when it gives no character in 32..126.
int layoutCharacter(int code, bool shifted = false);
// True while Caps Lock is on.
bool capsLockOn();

}  // namespace vxl::platform
