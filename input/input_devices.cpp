/*
 * Wraps the platform input layer for the keyboard, the mouse and up to ten joysticks. initialise
 * starts the event and joystick layers, opens the joysticks and sets the pointer mode;
 * releaseDevices undoes this from the destructor or a repeated initialise. poll samples the keys
 * and arms the mouse update, and the next readMouse consumes the platform motion. That motion sets
 * the program's own position from the absolute cursor when the pointer is shown, or adds relative
 * deltas to it when hidden. readCharacter turns the latest key sample plus modifiers into one
 * character per press.
 */
#include "input/input_devices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "core/errors.h"
#include "platform/input_events.h"
#include "platform/input_joysticks.h"
#include "platform/input_keyboard.h"

namespace vxl {
namespace {

// Only the sign is kept, so a wheel move of three notches gives 1.
int16_t signOf(int32_t value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

// The program's position only moves by 16-bit steps but is never clamped
// unless asked; keep it from wrapping around.
int32_t addSaturated(int32_t position, int16_t step) {
  // For example, INT32_MAX - 10 plus a step of 100 gives INT32_MAX instead of wrapping negative.
  int64_t sum = int64_t{position} + step;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// The character a key gives in the current layout with the modifiers held:
// 0 = none.
int characterOfKey(int code, const platform::KeyModifiers& modifiers) {
  // Backspace and both Enter keys give control codes without the layout. The held modifier and
  // lock keys give 0, so the scan in readCharacter passes over them to the key they modify.
  switch (code) {
    case 14: return 8;             // Backspace
    case 28: case 156: return 10;  // Enter, keypad Enter
    case 29: case 42: case 54: case 56: case 58: case 69: case 221:
      return 0;                    // modifiers, locks and the menu key
    default: return platform::layoutCharacter(code, modifiers);
  }
}

}  // namespace

InputDevices::InputDevices() = default;

InputDevices::~InputDevices() { releaseDevices(); }

bool InputDevices::initialise(void* window, bool hidePointer) {
  // releaseDevices returns at once when nothing was started.
  releaseDevices();  // a second initialisation starts afresh
  available_ = platform::startInputEvents();
  // Joysticks are started only when the event layer is; failure of either one logs the message.
  joysticksStarted_ = available_ && platform::startJoysticks();
  if (!available_ || !joysticksStarted_) appendLogLine("No DX_Input");

  window_ = window;
  int32_t x = 0, y = 0;
  // If the cursor cannot be queried, the position keeps its previous value, which is 100, 100 at
  // first.
  if (platform::queryCursorPosition(window, x, y)) {
    mouseX_ = x;
    mouseY_ = y;
  }
  platform::resetMouseMotion(mouseX_, mouseY_);
  // The position is set up before this check, so it holds even when false is returned.
  if (!available_) return false;

  // Only logged; a null window still leads to true.
  if (window == nullptr) appendLogLine("No DX_KB");

  pointerVisible_ = false;
  if (hidePointer) {
    platform::showSystemCursor(false);
    // A failure here is only logged, and the pointer stays marked hidden.
    if (!platform::setRelativeMouse(true)) appendLogLine("No DX_Mouse");
  } else {
    platform::showSystemCursor(true);
    pointerVisible_ = true;
  }

  joystickCount_ = 0;
  int attached = joysticksStarted_ ? platform::attachedJoystickCount() : 0;
  // Devices that fail to open are skipped and the indexes close up, so attached device 2 may
  // become index 1. Opening stops at kMaxJoysticks.
  for (int i = 0; i < attached && joystickCount_ < kMaxJoysticks; ++i) {
    platform::JoystickDevice* device = platform::openJoystick(i);
    if (device == nullptr) continue;
    joysticks_[joystickCount_] = device;
    platform::joystickDisplayName(device, joystickNames_[joystickCount_],
                                  sizeof joystickNames_[0]);
    ++joystickCount_;
  }
  return true;
}

void InputDevices::setWindow(void* window) { window_ = window; }

void InputDevices::releaseDevices() {
  // Nothing was started, so the joystick slots are all empty.
  if (!available_) return;
  // Leaves relative mode and puts the system cursor at the program's position.
  if (!pointerVisible_) {
    platform::setRelativeMouse(false);
    platform::warpCursor(window_, mouseX_, mouseY_);
  }
  platform::showSystemCursor(true);
  pointerVisible_ = true;
  // All ten slots are closed and nulled, not only the first joystickCount_.
  for (int i = 0; i < kMaxJoysticks; ++i) {
    platform::closeJoystick(joysticks_[i]);
    joysticks_[i] = nullptr;
  }
  joystickCount_ = 0;
  if (joysticksStarted_) platform::stopJoysticks();
  joysticksStarted_ = false;
  platform::stopInputEvents();
  available_ = false;
}

void InputDevices::poll() {
  pollKeyboard();
  // The keyboard is sampled now; the mouse movement is taken by the next readMouse.
  mouseUpdatePending_ = true;
}

void InputDevices::pollKeyboard() {
  if (!available_) return;
  platform::pumpInputEvents();
  // While the window is inactive keyState_ keeps its last sample. A key held when focus was lost
  // therefore reads as down until the window is active again.
  if (!platform::isActiveWindow(window_)) return;
  platform::copyKeyboardState(keyState_);
}

bool InputDevices::anyKeyDown() const {
  // Code 255 is not checked.
  for (int code = 0; code < 255; ++code)
    if (isKeyDown(code)) return true;
  return false;
}

int InputDevices::readCharacter() {
  pollKeyboard();
  const bool shift = isKeyDown(kLeftShiftKey) || isKeyDown(kRightShiftKey);
  platform::KeyModifiers modifiers;
  modifiers.shift = shift;
  modifiers.control = isKeyDown(kLeftControlKey) || isKeyDown(kRightControlKey);
  modifiers.leftAlt = isKeyDown(kLeftAltKey);
  modifiers.rightAlt = isKeyDown(kRightAltKey);
  modifiers.capsLock = platform::capsLockOn();
  modifiers.numLock = platform::numLockOn();
  int character = 0;
  // When several keys are down, the lowest code giving a character wins.
  for (int code = 0; code < 255 && character == 0; ++code)
    if (isKeyDown(code)) character = characterOfKey(code, modifiers);
  // Caps Lock makes letters upper case, and Shift does not undo it.
  if ((shift || modifiers.capsLock) && character >= 'a' && character <= 'z') character -= 'a' - 'A';
  // Case-folded, so pressing or releasing Shift while a letter is held is not a new press: 'A' and
  // 'a' both store 97.
  int folded = character >= 'A' && character <= 'Z' ? character + ('a' - 'A') : character;
  // The same character as the last call gives 0. A call that finds no key stores 0, so a second
  // press of the same key counts only after such a call.
  if (folded == lastCharacter_) return 0;
  lastCharacter_ = static_cast<uint8_t>(folded);
  return character;
}

void InputDevices::applyPointerMode(bool hidden) {
  // Without the input layer only the flag changes.
  if (!available_) {
    pointerVisible_ = !hidden;
    return;
  }
  if (hidden) {
    platform::showSystemCursor(false);
    // The mode changes and the motion is reset only on a real switch, not on hiding an already
    // hidden pointer.
    if (pointerVisible_) {
      platform::setRelativeMouse(true);
      // Movement made while the cursor was shown is not relative movement.
      platform::resetMouseMotion(mouseX_, mouseY_);
    }
  } else {
    if (!pointerVisible_) {
      platform::setRelativeMouse(false);
      // The cursor is placed at the program's position, because shown-mode deltas are measured
      // from mouseX_ and mouseY_.
      platform::warpCursor(window_, mouseX_, mouseY_);
      platform::resetMouseMotion(mouseX_, mouseY_);
    }
    platform::showSystemCursor(true);
  }
  pointerVisible_ = !hidden;
}

MouseStateRecord InputDevices::readMouse() {
  MouseStateRecord record;
  if (!available_) return record;
  platform::pumpInputEvents();
  // Without a poll since the last read, that read's deltas and wheel are returned again, not zero.
  if (mouseUpdatePending_) {
    mouseUpdatePending_ = false;
    platform::MouseMotion motion = platform::takeMouseMotion();
    int16_t deltaX, deltaY;
    if (pointerVisible_) {
      // The program may have set its position anywhere in the 32-bit range:
      // the difference is taken wide, its low 16 bits are the delta.
      deltaX = static_cast<int16_t>(int64_t{motion.x} - mouseX_);
      // For example, with mouseX_ set to 70000 by the program and the cursor at 100, the
      // difference is -69900, whose low 16 bits give -4364.
      deltaY = static_cast<int16_t>(int64_t{motion.y} - mouseY_);
      // A position the program set is overwritten by the cursor position at the next consuming
      // read.
      mouseX_ = motion.x;
      mouseY_ = motion.y;
    } else {
      // Relative deltas are also cut to 16 bits before being added.
      deltaX = static_cast<int16_t>(motion.deltaX);
      deltaY = static_cast<int16_t>(motion.deltaY);
      mouseX_ = addSaturated(mouseX_, deltaX);
      mouseY_ = addSaturated(mouseY_, deltaY);
    }
    lastDeltaX_ = deltaX;
    lastDeltaY_ = deltaY;
    lastWheel_ = signOf(motion.wheel);
  }
  record.deltaX = lastDeltaX_;
  record.deltaY = lastDeltaY_;
  record.wheel = lastWheel_;
  // The buttons are read on every call, not only when motion is taken: bit 1 is left, bit 2 right
  // and bit 4 middle.
  uint32_t buttons = platform::mouseButtons();
  record.left = (buttons & 1) ? 1 : 0;
  record.right = (buttons & 2) ? 1 : 0;
  record.middle = (buttons & 4) ? 1 : 0;
  return record;
}

void InputDevices::clampMousePosition(int width, int height) {
  // For example, with width 640, x = 800 becomes 639 and x = -5 becomes 0; a width of 0 gives 0.
  mouseX_ = std::max(0, std::min(mouseX_, width - 1));
  mouseY_ = std::max(0, std::min(mouseY_, height - 1));
}

const char* InputDevices::joystickName(int index) const {
  if (index < 0 || index >= joystickCount_) return "";
  return joystickNames_[index];
}

JoystickStateRecord InputDevices::readJoystick(int index) {
  JoystickStateRecord record;
  // Indexes at or above joystickCount_ still reach platform::readJoystick with an empty slot. A
  // failed read returns the default record, with axes 0 and hats centred.
  if (index < 0 || index >= kMaxJoysticks) return record;
  platform::JoystickSample sample;
  if (!platform::readJoystick(joysticks_[index], sample)) return record;
  record.x = sample.axes[0];
  record.y = sample.axes[1];
  record.z = sample.axes[2];
  record.rx = sample.axes[3];
  record.ry = sample.axes[4];
  record.rz = sample.axes[5];
  record.sliders[0] = sample.axes[6];
  record.sliders[1] = sample.axes[7];
  std::copy(std::begin(sample.pointOfView), std::end(sample.pointOfView), record.pointOfView);
  std::copy(std::begin(sample.buttons), std::end(sample.buttons), record.buttons);
  return record;
}

void InputDevices::joystickForce(int index, int durationMs, double x, double y) {
  // Unlike readJoystick, an empty slot returns here before any platform call.
  if (index < 0 || index >= kMaxJoysticks || joysticks_[index] == nullptr) return;
  if (std::isnan(x)) x = 0;
  if (std::isnan(y)) y = 0;
  x = std::clamp(x, -1.0, 1.0);
  y = std::clamp(y, -1.0, 1.0);
  // Half the squared length times 10000. For example, (1, 0) gives 5000, (1, 1) gives 10000 and
  // (0.5, 0.5) gives 2500.
  auto magnitude = static_cast<int32_t>((x * x + y * y) * 10000 * 0.5);
  // Negative durations become 0.
  platform::playConstantForce(joysticks_[index], static_cast<uint32_t>(std::max(durationMs, 0)),
                              x, y, magnitude);
}

}  // namespace vxl
