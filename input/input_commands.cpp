// The keyboard, mouse and joystick commands over the runtime's input object.

#include <vxl/input.h>

#include <algorithm>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "input/input_devices.h"
#include "values/number_conversion.h"

namespace vxl {
namespace {

// Each command checks this for null and then returns 0, empty text or an all-zero joystick record,
// or does nothing.
InputDevices* devices() { return runtime.input; }

TextValue characterText(int character) {
  // Character 0 means no character, so it gives empty text rather than text holding a NUL.
  if (character == 0) return TextValue();
  // Only the low byte of the character is kept.
  const char text[2] = {static_cast<char>(character), '\0'};
  return TextValue(text);
}

// The mouse read of the mouse-state commands: position clamped to the screen.
MouseStateRecord readClampedMouse(InputDevices& input) {
  MouseStateRecord record = input.readMouse();
  // The read comes first, so the movement it takes is added to the position before the clamp.
  // Without a renderer the position is left unclamped.
  if (runtime.renderer)
    input.clampMousePosition(runtime.renderer->screenWidth, runtime.renderer->screenHeight);
  return record;
}

JoystickStateRecord joystick(double index) {
  // The default record has the axes at 0, the buttons up and the hats centred, so the hat commands
  // then give 0.
  if (!devices()) return JoystickStateRecord{};
  return devices()->readJoystick(integerArgument(index));
}

// Maps a raw axis to -1..1. For example, 32767 gives 1.0 and 16384 about 0.5, while -32768 falls
// just below -1 and is clamped.
double scaledAxis(int32_t value) { return std::clamp(value / 32767.0, -1.0, 1.0); }

}  // namespace

double keyState(double code) {
  if (!devices()) return 0;
  // Samples the keyboard now instead of using the last frame's sample.
  devices()->pollKeyboard();
  // isKeyDown masks the code to 8 bits, so code 284 reads key 28.
  return devices()->isKeyDown(integerArgument(code)) ? 1 : 0;
}

TextValue keyCharacter() {
  // readCharacter gives each press once, so a held key yields text only on the first call.
  return devices() ? characterText(devices()->readCharacter()) : TextValue();
}

// This consumes the press just as keyCharacter does: right after anyKey returns 1, keyCharacter
// gives empty text while the key stays held.
double anyKey() { return devices() && devices()->readCharacter() != 0 ? 1 : 0; }

double mouseAxis(double kind) {
  if (!devices()) return 0;
  MouseStateRecord record = devices()->readMouse();
  // Kinds 0 to 2 are the movement and wheel taken at the last poll. Kinds 3 to 5 are buttons as 0
  // or 1, and any other kind gives 0.
  switch (integerArgument(kind)) {
    case 0: return record.deltaX;
    case 1: return record.deltaY;
    case 2: return record.wheel;
    case 3: return record.left != 0 ? 1 : 0;
    case 4: return record.right != 0 ? 1 : 0;
    case 5: return record.middle != 0 ? 1 : 0;
    default: return 0;
  }
}

void mouseState(int32_t& x, int32_t& y, int32_t& left, int32_t& right) {
  // Zeroed first, so the outputs are defined when there is no input object.
  x = y = left = right = 0;
  if (!devices()) return;
  // The clamped read updates the position. x and y come from that position, because the record
  // holds only deltas.
  MouseStateRecord record = readClampedMouse(*devices());
  x = devices()->mouseX();
  y = devices()->mouseY();
  left = record.left != 0 ? 1 : 0;
  right = record.right != 0 ? 1 : 0;
}

void mouseState(double& x, double& y, double& left, double& right) {
  int32_t ix, iy, il, ir;
  mouseState(ix, iy, il, ir);
  x = ix;
  y = iy;
  left = il;
  right = ir;
}

void setMousePosition(double x, double y) {
  if (devices()) devices()->setMousePosition(integerArgument(x), integerArgument(y));
}

void showPointer(double visible) {
  // 0 hides the pointer, and any other value, NaN included, shows it.
  if (devices()) devices()->applyPointerMode(visible == 0);
}

double mouseCount() { return 1; }

void selectMouse(double n) {
  // Stores n capped at 1.
  if (devices()) devices()->selectMouse(integerArgument(n));
}

double joystickCount() { return devices() ? devices()->joystickCount() : 0; }

TextValue joystickName(double index) {
  return devices() ? TextValue(devices()->joystickName(integerArgument(index))) : TextValue();
}

double joystickX(double index) { return scaledAxis(joystick(index).x); }
double joystickY(double index) { return scaledAxis(joystick(index).y); }
double joystickZ(double index) { return scaledAxis(joystick(index).z); }
double joystickRx(double index) { return scaledAxis(joystick(index).rx); }
double joystickRy(double index) { return scaledAxis(joystick(index).ry); }
double joystickRz(double index) { return scaledAxis(joystick(index).rz); }

double joystickButton(double index, double button) {
  int32_t number = integerArgument(button);
  // Button numbers outside 0..31 give 0 instead of reading past the array.
  if (number < 0 || number > 31) return 0;
  // The button byte is returned as stored; the record marks a pressed button as 0x80.
  return joystick(index).buttons[number];
}

double joystickHatVertical(double index) {
  // Only the first hat is read, in hundredths of a degree. 0 (up) gives -1 and 18000 (down) gives
  // 1, while diagonals such as 4500 and the centred value give 0.
  switch (joystick(index).pointOfView[0]) {
    case 0: return -1;
    case 18000: return 1;
    default: return 0;
  }
}

double joystickHatHorizontal(double index) {
  // 9000 (right) gives 1 and 27000 (left) gives -1; every other value gives 0.
  switch (joystick(index).pointOfView[0]) {
    case 9000: return 1;
    case 27000: return -1;
    default: return 0;
  }
}

void joystickState(int32_t& x, int32_t& y, int32_t& button1, int32_t& button2) {
  JoystickStateRecord state = joystick(0);
  // Integer division truncates toward zero, so only an axis at ±30000 or beyond gives ±1. For
  // example, 32767 gives 1, 29999 gives 0 and -32768 gives -1.
  x = state.x / 30000;
  y = state.y / 30000;
  button1 = state.buttons[0];
  button2 = state.buttons[1];
}

void joystickForce(double index, double duration, double x, double y) {
  // x and y go through unchanged; joystickForce handles NaN and the clamping.
  if (devices())
    devices()->joystickForce(integerArgument(index), integerArgument(duration), x, y);
}

}  // namespace vxl
