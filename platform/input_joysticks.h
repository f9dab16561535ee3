#pragma once
// Joystick side of the platform input layer: enumeration, state and force
// feedback over the platform's joystick and haptic services.

#include <cstddef>
#include <cstdint>

namespace vxl::platform {

struct JoystickDevice;  // an opened joystick (and its haptic device, if any)

struct JoystickSample {
  int32_t axes[8] = {};  // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1; -32768..32767
  // Hundredths of a degree clockwise from up; 0xFFFFFFFF = centred.
  uint32_t pointOfView[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  uint8_t buttons[32] = {};  // 0x80 = down
};

// Starts the joystick, game-controller and haptic services; false when
// joysticks cannot be had at all (haptics are optional). Each successful
// start is paired with one stop.
bool startJoysticks();
void stopJoysticks();

int attachedJoystickCount();
// Null when the device cannot be opened.
JoystickDevice* openJoystick(int deviceIndex);
void closeJoystick(JoystickDevice* device);
// "instance, product" into `out` (NUL-terminated, cut to `size` - 1 bytes).
void joystickDisplayName(const JoystickDevice* device, char* out, std::size_t size);
// Fresh state; false when the device is gone (the sample is left as it was).
bool readJoystick(JoystickDevice* device, JoystickSample& sample);
// Constant force along (x, y), each -1..1; `magnitude` 0..10000. False when
// the device has no constant-force feedback.
bool playConstantForce(JoystickDevice* device, uint32_t durationMs, double x, double y,
                       int32_t magnitude);

}  // namespace vxl::platform
