// sound_pad: Space (or the left mouse button) plays a blip, Enter a drum.
// The mouse pans the sound left and right and sets its volume, loudest at
// the top. The boxes show which channels are playing: the blip has four
// copies, so quick presses overlap, and the drum has one, so a press while
// it plays is refused. Escape ends the program.

#include <vxl/core.h>
#include <vxl/gfx2d.h>
#include <vxl/input.h>
#include <vxl/program.h>
#include <vxl/sound.h>

namespace {

constexpr double kWidth = 400, kHeight = 300;
constexpr int kSpace = 57, kEnter = 28;
constexpr int kBlip = 0, kDrum = 1, kBlipCopies = 4;

void settings(vxl::ProjectSettings& s) {
  s.windowWidth = static_cast<int32_t>(kWidth);
  s.windowHeight = static_cast<int32_t>(kHeight);
  s.frameRate = 60;
  s.title = "sound_pad";
}

// True once per press of a key or button that is down now.
bool pressed(bool down, bool& wasDown) {
  const bool press = down && !wasDown;
  wasDown = down;
  return press;
}

void channelBox(double channel, double x, double y) {
  const bool playing = vxl::soundPlaying(channel);
  vxl::drawRectangle(x, y, 60, 40, playing ? 0x00C000 : 0x303030);
  vxl::printText(vxl::TextValue("") + static_cast<int32_t>(channel), x + 4, y + 46);
}

[[noreturn]] void run() {
  vxl::showPointer(1);
  const bool loaded = vxl::loadSound("blip.wav", kBlip, kBlipCopies) && vxl::loadSound("drum.wav", kDrum, 1);
  double lastChannel = vxl::playSound(kBlip, 0, 1);  // a greeting
  bool spaceDown = false, enterDown = false, buttonDown = false;
  for (;;) {
    double x, y, left, right;
    vxl::mouseState(x, y, left, right);
    const double pan = x / (kWidth - 1) * 2 - 1;
    const double volume = 1 - y / (kHeight - 1);
    if (pressed(vxl::keyState(kSpace) != 0, spaceDown) | pressed(left != 0, buttonDown))
      lastChannel = vxl::playSound(kBlip, pan, volume);
    if (pressed(vxl::keyState(kEnter) != 0, enterDown)) lastChannel = vxl::playSound(kDrum, pan, volume);

    vxl::drawLine(x, 0, x, kHeight - 1, 0x806040);
    vxl::drawLine(0, y, kWidth - 1, y, 0x806040);
    vxl::printText(vxl::TextValue("pan ") + static_cast<int32_t>(pan * 100) + "%  volume " +
                       static_cast<int32_t>(volume * 100) + "%",
                   8, 8);
    vxl::printText(vxl::TextValue("last channel ") + static_cast<int32_t>(lastChannel), 8, 24);
    if (!loaded) vxl::printText("no audio device: nothing will play", 8, 40);
    vxl::printText("blip (Space, click)", 8, 110);
    for (int copy = 0; copy < kBlipCopies; ++copy) channelBox(kBlip * 256 + copy, 8 + copy * 70, 130);
    vxl::printText("drum (Enter)", 8, 210);
    channelBox(kDrum * 256, 8, 230);
    vxl::presentFrame();
  }
}

const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, run, functions};
