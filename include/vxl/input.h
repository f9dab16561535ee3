#pragma once
// Input commands: keyboard, mouse and joysticks.
//
// Key codes are PC keyboard scan codes (keyEscape = 1, keyEnter = 28,
// keyLeft = 203, ... below); pass the names to keyState:
//   if (vxl::keyState(vxl::keyLeft)) x -= 4;
// keyBack is the Back key of keyboards and remotes: it ends the program like
// Escape. Integer parameters arrive as doubles and are truncated toward zero.

#include <cstdint>

#include <vxl/text_value.h>

namespace vxl {

// ---- Key codes ----

// Main block: Escape, digits, letters and punctuation as on a US keyboard (the
// codes name key positions; the layout decides the character).
inline constexpr int keyEscape = 1;
inline constexpr int key1 = 2;
inline constexpr int key2 = 3;
inline constexpr int key3 = 4;
inline constexpr int key4 = 5;
inline constexpr int key5 = 6;
inline constexpr int key6 = 7;
inline constexpr int key7 = 8;
inline constexpr int key8 = 9;
inline constexpr int key9 = 10;
inline constexpr int key0 = 11;
inline constexpr int keyMinus = 12;
inline constexpr int keyEquals = 13;
inline constexpr int keyBackspace = 14;
inline constexpr int keyTab = 15;
inline constexpr int keyQ = 16;
inline constexpr int keyW = 17;
inline constexpr int keyE = 18;
inline constexpr int keyR = 19;
inline constexpr int keyT = 20;
inline constexpr int keyY = 21;
inline constexpr int keyU = 22;
inline constexpr int keyI = 23;
inline constexpr int keyO = 24;
inline constexpr int keyP = 25;
inline constexpr int keyLeftBracket = 26;
inline constexpr int keyRightBracket = 27;
inline constexpr int keyEnter = 28;
inline constexpr int keyLeftControl = 29;
inline constexpr int keyA = 30;
inline constexpr int keyS = 31;
inline constexpr int keyD = 32;
inline constexpr int keyF = 33;
inline constexpr int keyG = 34;
inline constexpr int keyH = 35;
inline constexpr int keyJ = 36;
inline constexpr int keyK = 37;
inline constexpr int keyL = 38;
inline constexpr int keySemicolon = 39;
inline constexpr int keyApostrophe = 40;
inline constexpr int keyGrave = 41;
inline constexpr int keyLeftShift = 42;
inline constexpr int keyBackslash = 43;
inline constexpr int keyZ = 44;
inline constexpr int keyX = 45;
inline constexpr int keyC = 46;
inline constexpr int keyV = 47;
inline constexpr int keyB = 48;
inline constexpr int keyN = 49;
inline constexpr int keyM = 50;
inline constexpr int keyComma = 51;
inline constexpr int keyPeriod = 52;
inline constexpr int keySlash = 53;
inline constexpr int keyRightShift = 54;
inline constexpr int keyKeypadMultiply = 55;
inline constexpr int keyLeftAlt = 56;
inline constexpr int keySpace = 57;
inline constexpr int keyCapsLock = 58;

// Function keys, locks and the keypad.
inline constexpr int keyF1 = 59;
inline constexpr int keyF2 = 60;
inline constexpr int keyF3 = 61;
inline constexpr int keyF4 = 62;
inline constexpr int keyF5 = 63;
inline constexpr int keyF6 = 64;
inline constexpr int keyF7 = 65;
inline constexpr int keyF8 = 66;
inline constexpr int keyF9 = 67;
inline constexpr int keyF10 = 68;
inline constexpr int keyNumLock = 69;
inline constexpr int keyScrollLock = 70;
inline constexpr int keyKeypad7 = 71;
inline constexpr int keyKeypad8 = 72;
inline constexpr int keyKeypad9 = 73;
inline constexpr int keyKeypadMinus = 74;
inline constexpr int keyKeypad4 = 75;
inline constexpr int keyKeypad5 = 76;
inline constexpr int keyKeypad6 = 77;
inline constexpr int keyKeypadPlus = 78;
inline constexpr int keyKeypad1 = 79;
inline constexpr int keyKeypad2 = 80;
inline constexpr int keyKeypad3 = 81;
inline constexpr int keyKeypad0 = 82;
inline constexpr int keyKeypadPeriod = 83;
inline constexpr int keyNonUsBackslash = 86;  // the extra key beside left Shift on European keyboards
inline constexpr int keyF11 = 87;
inline constexpr int keyF12 = 88;

// More function keys, Japanese and Brazilian keys, media and browser keys.
inline constexpr int keyF13 = 100;
inline constexpr int keyF14 = 101;
inline constexpr int keyF15 = 102;
inline constexpr int keyKana = 112;
inline constexpr int keyRo = 115;  // Japanese and Brazilian keyboards
inline constexpr int keyConvert = 121;
inline constexpr int keyNoConvert = 123;
inline constexpr int keyYen = 125;
inline constexpr int keyKeypadComma = 126;  // Brazilian keypad
inline constexpr int keyBack = 129;  // ends the program like Escape
inline constexpr int keyKeypadEquals = 141;
inline constexpr int keyPreviousTrack = 144;
inline constexpr int keyKanji = 148;
inline constexpr int keyStop = 149;
inline constexpr int keyNextTrack = 153;
inline constexpr int keyKeypadEnter = 156;
inline constexpr int keyRightControl = 157;
inline constexpr int keyMute = 160;
inline constexpr int keyCalculator = 161;
inline constexpr int keyPlayPause = 162;
inline constexpr int keyMediaStop = 164;
inline constexpr int keyVolumeDown = 174;
inline constexpr int keyVolumeUp = 176;
inline constexpr int keyWebHome = 178;
inline constexpr int keyKeypadDivide = 181;
inline constexpr int keyPrintScreen = 183;  // and SysRq
inline constexpr int keyRightAlt = 184;

// Navigation block, arrows and the system keys.
inline constexpr int keyPause = 197;
inline constexpr int keyHome = 199;
inline constexpr int keyUp = 200;
inline constexpr int keyPageUp = 201;
inline constexpr int keyLeft = 203;
inline constexpr int keyRight = 205;
inline constexpr int keyEnd = 207;
inline constexpr int keyDown = 208;
inline constexpr int keyPageDown = 209;
inline constexpr int keyInsert = 210;
inline constexpr int keyDelete = 211;
inline constexpr int keyLeftWindows = 219;
inline constexpr int keyRightWindows = 220;
inline constexpr int keyMenu = 221;  // the context-menu key
inline constexpr int keyPower = 222;
inline constexpr int keySleep = 223;
inline constexpr int keyWebSearch = 229;
inline constexpr int keyWebFavorites = 230;
inline constexpr int keyWebRefresh = 231;
inline constexpr int keyWebStop = 232;
inline constexpr int keyWebForward = 233;
inline constexpr int keyMyComputer = 235;
inline constexpr int keyMail = 236;
inline constexpr int keyMediaSelect = 237;

// ---- Keyboard ----

// 1 while the key is down, else 0. Reads the keyboard itself, so it also
// works between frames.
double keyState(double code);
// The character of the key just pressed, in the current keyboard layout:
// once per press, empty while the same key stays down or when there is none.
// Shift gives the layout's shifted symbols ('A', '!'), AltGr its third level
// ('@' for AltGr+Q on a German layout), Caps Lock upper-case letters;
// Backspace gives 8, Enter 10. Ctrl+letter gives none, except Ctrl+H (8) and
// Ctrl+J (10); the keypad types digits only while Num Lock is on. Only
// characters 32..127, 8 and 10 are given.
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
