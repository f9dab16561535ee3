/*
 * Wraps SDL's joystick, game-controller and haptic services behind the opaque JoystickDevice.
 * startJoysticks must succeed before devices are counted or opened. openJoystick allocates a
 * device that only closeJoystick frees. readJoystick polls SDL into a JoystickSample in the
 * runtime's layout. Force feedback opens the device's haptic handle on first use and keeps at most
 * one uploaded effect per device, which each playConstantForce call replaces.
 */
#include "platform/input_joysticks.h"

#include <SDL.h>

#include <cstdio>

namespace vxl::platform {

// Owns the SDL joystick and, once opened, its haptic handle. hapticTried makes the haptic open
// happen at most once per device, so a device found without haptics is never probed again. effect
// is the id of the one uploaded effect, or -1 when there is none.
struct JoystickDevice {
  SDL_Joystick* joystick = nullptr;
  SDL_Haptic* haptic = nullptr;
  bool hapticTried = false;
  int effect = -1;
  char name[522] = {};
};

namespace {

constexpr uint32_t kServices = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

// Maps SDL's hat bits to the sample's angle convention; for example SDL_HAT_RIGHTUP gives 4500.
// SDL_HAT_CENTERED and any combination not listed fall to 0xFFFFFFFF, the centred value.
uint32_t pointOfViewOfHat(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

SDL_Haptic* hapticOf(JoystickDevice* device) {
  if (!device->hapticTried) {
    device->hapticTried = true;
    // Haptics are optional in startJoysticks, so the subsystem is checked before SDL is asked. A
    // failed open leaves haptic null, and because hapticTried is already set it stays null.
    if (SDL_WasInit(SDL_INIT_HAPTIC) != 0 && SDL_JoystickIsHaptic(device->joystick) == SDL_TRUE)
      device->haptic = SDL_HapticOpenFromJoystick(device->joystick);
  }
  return device->haptic;
}

}  // namespace

// The services count their users: every successful start is paired with a stop.
bool startJoysticks() {
  // Only the joystick and game-controller services decide success; the haptic start's result is
  // ignored.
  if (SDL_InitSubSystem(kServices) != 0) return false;
  SDL_InitSubSystem(SDL_INIT_HAPTIC);  // optional: devices without it have no force
  return true;
}

void stopJoysticks() {
  // Haptics are stopped only if they came up, which keeps SDL's start and stop counts paired.
  if (SDL_WasInit(SDL_INIT_HAPTIC) != 0) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  SDL_QuitSubSystem(kServices);
}

int attachedJoystickCount() {
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return 0;
  int count = SDL_NumJoysticks();
  // SDL_NumJoysticks reports an error as a negative number, which becomes 0 here.
  return count > 0 ? count : 0;
}

JoystickDevice* openJoystick(int deviceIndex) {
  SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
  if (joystick == nullptr) return nullptr;
  auto* device = new JoystickDevice;
  device->joystick = joystick;
  const char* instance = SDL_JoystickName(joystick);
  if (instance == nullptr) instance = "Joystick";
  // The controller name is asked for only when SDL knows the device as a game controller.
  // Otherwise the product part repeats the joystick name, giving "Joystick, Joystick" when SDL has
  // no name at all.
  const char* product = SDL_IsGameController(deviceIndex) == SDL_TRUE
                            ? SDL_GameControllerNameForIndex(deviceIndex)
                            : nullptr;
  if (product == nullptr) product = instance;
  // snprintf cuts a long name to fit the buffer and always ends it with a NUL.
  std::snprintf(device->name, sizeof device->name, "%s, %s", instance, product);
  return device;
}

void closeJoystick(JoystickDevice* device) {
  if (device == nullptr) return;
  if (device->haptic != nullptr) SDL_HapticClose(device->haptic);
  SDL_JoystickClose(device->joystick);
  delete device;
}

void joystickDisplayName(const JoystickDevice* device, char* out, std::size_t size) {
  if (size == 0) return;
  std::snprintf(out, size, "%s", device != nullptr ? device->name : "");
}

bool readJoystick(JoystickDevice* device, JoystickSample& sample) {
  if (device == nullptr) return false;
  // Refreshes SDL's cached state of open joysticks before it is read, so the attachment check and
  // the values below are current.
  SDL_JoystickUpdate();
  if (SDL_JoystickGetAttached(device->joystick) != SDL_TRUE) return false;
  // Filled in a local copy so that `sample` stays untouched when the device is gone. Axes, hats
  // and buttons past the device's count keep their defaults (0, centred, up), and any beyond 8, 4
  // and 32 are ignored.
  JoystickSample fresh;
  int axes = SDL_JoystickNumAxes(device->joystick);
  for (int i = 0; i < 8 && i < axes; ++i) fresh.axes[i] = SDL_JoystickGetAxis(device->joystick, i);
  int hats = SDL_JoystickNumHats(device->joystick);
  for (int i = 0; i < 4 && i < hats; ++i)
    fresh.pointOfView[i] = pointOfViewOfHat(SDL_JoystickGetHat(device->joystick, i));
  int buttons = SDL_JoystickNumButtons(device->joystick);
  for (int i = 0; i < 32 && i < buttons; ++i)
    fresh.buttons[i] = SDL_JoystickGetButton(device->joystick, i) ? 0x80 : 0;
  sample = fresh;
  return true;
}

bool playConstantForce(JoystickDevice* device, uint32_t durationMs, double x, double y,
                       int32_t magnitude) {
  if (device == nullptr) return false;
  SDL_Haptic* haptic = hapticOf(device);
  // The capability is checked before the old effect is destroyed, so a device without constant
  // force keeps whatever it was playing.
  if (haptic == nullptr || (SDL_HapticQuery(haptic) & SDL_HAPTIC_CONSTANT) == 0) return false;
  // Only one force plays at a time: the previous one is stopped and freed.
  SDL_HapticStopAll(haptic);
  if (device->effect >= 0) SDL_HapticDestroyEffect(haptic, device->effect);
  device->effect = -1;
  // Sets full gain where the device allows it, so that level alone sets the strength.
  if ((SDL_HapticQuery(haptic) & SDL_HAPTIC_GAIN) != 0) SDL_HapticSetGain(haptic, 100);

  SDL_HapticEffect effect{};
  effect.type = SDL_HAPTIC_CONSTANT;
  effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
  // Direction components scale -1..1 onto SDL's Cartesian range; for example x = 0.5 gives 16383.
  effect.constant.direction.dir[0] = static_cast<Sint32>(x * 32767);
  effect.constant.direction.dir[1] = static_cast<Sint32>(y * 32767);
  effect.constant.length = durationMs;
  // Maps magnitude 0..10000 onto SDL's level range, and the 64-bit product cannot overflow: 10000
  // gives 32767 and 5000 gives 16383.
  effect.constant.level = static_cast<Sint16>(static_cast<int64_t>(magnitude) * 32767 / 10000);
  device->effect = SDL_HapticNewEffect(haptic, &effect);
  if (device->effect < 0) return false;
  // Runs the new effect once; a failed upload leaves effect at -1.
  return SDL_HapticRunEffect(haptic, device->effect, 1) == 0;
}

}  // namespace vxl::platform
