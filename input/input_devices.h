#pragma once
// The input object: keyboard, mouse and up to ten joysticks.
//
// Key codes are the classic PC keyboard scan codes (the DirectInput DIK_*
// numbering) everywhere: 1 Escape, 28 Enter, 42/54 Shift, 56 left Alt,
// 57 Space, 62 F4, 200/208/203/205 the arrows, 156 keypad Enter, 157 right
// Ctrl, 184 right Alt, 199..211 the navigation block. The platform layer
// translates its own scancodes into these (platform/input_keyboard.cpp).
//
// Key code 129 is the keyboard's "AC Back" key (the browser/application Back
// key, SDL_SCANCODE_AC_BACK; the Back button of Android-style remotes). It
// is an escape-like key: the present-frame command and the wait commands
// treat it like Escape when Escape ends the program.
//
// Keys are sampled once per frame by poll() and again by the key-state
// command; between samples isKeyDown() reports the last sample. The mouse
// gives movement that is consumed by the first read after each poll(), and
// accumulated into the program's own position (mouseX, mouseY).

#include <cstdint>

namespace vxl {

namespace platform {
struct JoystickDevice;
}

inline constexpr int kEscapeKey = 1;
inline constexpr int kEnterKey = 28;
inline constexpr int kLeftControlKey = 29;
inline constexpr int kRightControlKey = 157;
inline constexpr int kLeftShiftKey = 42;
inline constexpr int kRightShiftKey = 54;
inline constexpr int kLeftAltKey = 56;
inline constexpr int kF4Key = 62;
inline constexpr int kRightAltKey = 184;  // AltGr on the layouts that have it
inline constexpr int kBackKey = 129;  // AC Back: escape-like
inline constexpr int kMaxJoysticks = 10;

// Returned by the mouse read. Buttons: non-zero = down.
struct MouseStateRecord {
  int16_t left = 0, right = 0, middle = 0;
  int16_t deltaX = 0, deltaY = 0;
  int16_t wheel = 0;  // -1, 0 or 1
};

// Same layout and meaning as the classic DirectInput joystick state.
struct JoystickStateRecord {
  int32_t x = 0, y = 0, z = 0;
  int32_t rx = 0, ry = 0, rz = 0;
  int32_t sliders[2] = {0, 0};
  // Hundredths of a degree clockwise from up; -1 (0xFFFFFFFF) = centred.
  uint32_t pointOfView[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  uint8_t buttons[32] = {};  // 0x80 = down
};
static_assert(sizeof(JoystickStateRecord) == 80);

class InputDevices {
 public:
  InputDevices();
  ~InputDevices();  // releases the devices, restores the pointer
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // Start-up: takes the devices for `window` (a platform window handle).
  // Logs "No DX_Input", "No DX_KB" or "No DX_Mouse" when a device cannot be
  // had. Returns false only when the input layer is unavailable altogether.
  bool initialise(void* window, bool hidePointer);
  // A new main window (set-screen); the pointer mode is re-applied by the
  // caller through applyPointerMode().
  void setWindow(void* window);
  void* window() const { return window_; }

  // Present-frame: samples the keyboard and marks the mouse update pending.
  void poll();
  // Samples the keyboard only (the key-state command). Nothing changes
  // while the window is not the active window.
  void pollKeyboard();
  bool isKeyDown(int code) const { return (keyState_[code & 0xFF] & 0x80) != 0; }
  // True when any key code 0..254 is down in the last sample.
  bool anyKeyDown() const;

  // Character from the current keyboard layout, once per press; 0 = none.
  // Polls the keyboard first.
  int readCharacter();

  // The pointer command: shown = the system cursor, hidden = relative
  // movement with the system cursor held in place.
  void applyPointerMode(bool hidden);
  bool pointerVisible() const { return pointerVisible_; }

  // Consumes movement once per poll(); later reads in the same frame give
  // the same deltas. Buttons are current.
  MouseStateRecord readMouse();
  // Clamps the program's position to 0..width-1, 0..height-1.
  void clampMousePosition(int width, int height);
  void setMousePosition(int x, int y) { mouseX_ = x; mouseY_ = y; }
  int mouseX() const { return mouseX_; }
  int mouseY() const { return mouseY_; }
  void markMouseUpdatePending() { mouseUpdatePending_ = true; }
  void selectMouse(int n) { selectedMouse_ = n > 1 ? 1 : n; }
  int selectedMouse() const { return selectedMouse_; }

  int joystickCount() const { return joystickCount_; }
  // Empty for an index outside 0..count-1.
  const char* joystickName(int index) const;
  // All zero for an index without a device.
  JoystickStateRecord readJoystick(int index);
  // Constant force on X and Y for `durationMs`, where the device has force
  // feedback; x, y are clamped to -1..1.
  void joystickForce(int index, int durationMs, double x, double y);

 private:
  void releaseDevices();

  int32_t mouseX_ = 100, mouseY_ = 100;
  int32_t selectedMouse_ = 0;
  bool available_ = false;  // the platform input layer is running
  bool joysticksStarted_ = false;
  platform::JoystickDevice* joysticks_[kMaxJoysticks] = {};
  char joystickNames_[kMaxJoysticks][522] = {};
  uint8_t keyState_[256] = {};
  void* window_ = nullptr;
  bool pointerVisible_ = true;
  int32_t joystickCount_ = 0;
  bool mouseUpdatePending_ = false;
  int16_t lastDeltaX_ = 0, lastDeltaY_ = 0, lastWheel_ = 0;
  uint8_t lastCharacter_ = 0;  // case-folded character last returned
};

}  // namespace vxl
