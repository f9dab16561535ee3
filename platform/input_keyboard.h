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
// The modifier keys and locks a character is looked up with.
struct KeyModifiers {
  bool shift = false;
  bool control = false;
  bool leftAlt = false;
  bool rightAlt = false;  // AltGr on the layouts that have it
  bool capsLock = false;
  bool numLock = false;
};

// The character the key gives in the current keyboard layout with these
// modifiers, as the layout defines its levels: 'a', 'A' with Shift, '@' for
// AltGr+Q on a German layout; keypad digits only with Num Lock on. Control
// turns letters into control characters (Ctrl+H is 8, Ctrl+J 10) and other
// keys into none. 0 when the result is not 8, 10 or 32..127.
int layoutCharacter(int code, const KeyModifiers& modifiers);
// True while Caps Lock or Num Lock is on.
bool capsLockOn();
bool numLockOn();

}  // namespace vxl::platform
