#pragma once
// Input commands: keyboard, mouse and joysticks.
//
// Key codes are PC keyboard scan codes: 1 Escape, 2..11 the digits 1..0,
// 14 Backspace, 15 Tab, 28 Enter, 29 left Ctrl, 30 A, 42 and 54 Shift,
// 56 left Alt, 57 Space, 59..68 F1..F10, 87/88 F11/F12, 156 keypad Enter,
// 157 right Ctrl, 184 right Alt, 199 Home, 200 Up, 201 Page Up, 203 Left,
// 205 Right, 207 End, 208 Down, 209 Page Down, 210 Insert, 211 Delete,
// 129 the Back key of keyboards and remotes (ends the program like Escape).
// Integer parameters arrive as doubles and are truncated toward zero.

#include <cstdint>

#include <vxl/text_value.h>

namespace vxl {

// ---- Keyboard ----

// 1 while the key is down, else 0. Reads the keyboard itself, so it also
// works between frames.
double keyState(double code);
// The character of the key just pressed, in the current keyboard layout:
// once per press, empty while the same key stays down or when there is none.
// Shift gives the layout's shifted symbols ('A', '!'), Caps Lock upper-case
// letters; Backspace gives 8, Enter 10.
TextValue keyCharacter();
// 1 when keyCharacter() gives a new character (which is consumed), else 0.
double anyKey();
// Blocks until a key that gives a character is pressed.
void waitForKey();

// ---- Mouse ----

// Kind 0: x movement, 1: y movement, 2: wheel (-1, 0, 1), 3: left,
// 4: right, 5: middle button (0/1); any other kind 0. Movement is that of
// the current frame: every read within one frame gives the same values.
double mouseAxis(double kind);
// The program's mouse position, clamped to the screen, and the left and
// right buttons (0/1).
void mouseState(int32_t& x, int32_t& y, int32_t& left, int32_t& right);
void mouseState(double& x, double& y, double& left, double& right);
// Sets the program's mouse position; the system cursor stays where it is.
void setMousePosition(double x, double y);
// Non-zero: the system cursor is shown and the position follows it. Zero:
// the cursor is hidden and held in place, the position moves by the
// mouse's relative movement.
void showPointer(double visible);
double mouseCount();  // always 1
void selectMouse(double n);
// Blocks until a mouse button is pressed and released.
void waitForMouseButton();

// ---- Joysticks (index 0 .. joystickCount() - 1) ----

double joystickCount();
// "instance name, product name"; empty for an index without a joystick.
TextValue joystickName(double index);
// Axis positions -1 .. 1.
double joystickX(double index);
double joystickY(double index);
double joystickZ(double index);
double joystickRx(double index);
double joystickRy(double index);
double joystickRz(double index);
// Buttons 0..31: 128 while down, 0 when up (or beyond 31).
double joystickButton(double index, double button);
// The first hat: -1 up, 1 down / -1 left, 1 right; diagonals and centre 0.
double joystickHatVertical(double index);
double joystickHatHorizontal(double index);
// Joystick 0: x and y as whole numbers -1 .. 1 (axis / 30000 truncated) and
// buttons 0 and 1 (128 while down).
void joystickState(int32_t& x, int32_t& y, int32_t& button1, int32_t& button2);
// A constant force along (x, y), each clamped to -1 .. 1, for `duration`
// milliseconds, on joysticks with force feedback; nothing on the others.
void joystickForce(double index, double duration, double x, double y);

}  // namespace vxl
