// The two blocking input commands. While they wait, window messages are
// pumped and Escape (or the Back key) still ends the program.

#include <cmath>

#include <vxl/input.h>

#include "core/errors.h"
#include "core/message_pump.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "input/input_devices.h"
#include "platform/clock.h"
#include "system/movie.h"

namespace vxl {
namespace {

constexpr int kPassesPerStep = 15;

void pumpWithHook() { pumpMessages(runtime.renderer, resolveMessageHook()); }

struct MouseSnapshot {
  int32_t x, y;
  int16_t left, right;
  bool operator==(const MouseSnapshot&) const = default;
};

MouseSnapshot snapshotMouse(InputDevices& input) {
  MouseStateRecord record = input.readMouse();
  if (runtime.renderer)
    input.clampMousePosition(runtime.renderer->screenWidth, runtime.renderer->screenHeight);
  return {input.mouseX(), input.mouseY(), record.left, record.right};
}

bool joystickTouched(InputDevices& input) {
  for (int i = 0; i < input.joystickCount(); ++i) {
    JoystickStateRecord state = input.readJoystick(i);
    for (uint8_t button : state.buttons)
      if (button != 0) return true;
    for (int32_t axis : {state.x, state.y, state.z})
      if (std::fabs(axis / 32767.0) > 0.1) return true;
    if (state.pointOfView[0] != 0xFFFFFFFFu) return true;
  }
  return false;
}

// Returns as soon as anything is touched, or after a number of short sleeps.
void waitStep(InputDevices& input) {
  const MouseSnapshot before = snapshotMouse(input);
  for (int pass = 0; pass < kPassesPerStep; ++pass) {
    movieTick();
    pumpWithHook();
    input.poll();
    if (runtime.escapeEnds && (input.isKeyDown(kBackKey) || input.isKeyDown(kEscapeKey)))
      endProgram();
    if (input.anyKeyDown()) return;
    if (!(snapshotMouse(input) == before)) return;
    if (joystickTouched(input)) return;
    platform::sleepMilliseconds(5);
  }
}

bool anyMouseButton(const MouseStateRecord& record) {
  return record.left != 0 || record.right != 0 || record.middle != 0;
}

}  // namespace

void waitForKey() {
  InputDevices* input = runtime.input;
  if (!input) return;
  while (input->readCharacter() != 0) {
  }
  while (input->readCharacter() == 0) {
    movieTick();
    pumpWithHook();
    waitStep(*input);
  }
  // A held key gives no new character, so this returns on the press.
  while (input->readCharacter() != 0) {
  }
}

void waitForMouseButton() {
  InputDevices* input = runtime.input;
  if (!input) return;
  while (anyMouseButton(input->readMouse())) platform::sleepMilliseconds(1);
  while (!anyMouseButton(input->readMouse())) waitStep(*input);
  while (anyMouseButton(input->readMouse())) platform::sleepMilliseconds(1);
}

}  // namespace vxl
