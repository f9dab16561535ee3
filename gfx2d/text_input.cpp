// Line input: typed characters are echoed at a screen position with a
// blinking cursor until Enter. The screen behind the text is grabbed first
// and redrawn every frame, so the line can shrink without leaving traces.

#include <vxl/core.h>
#include <vxl/gfx2d.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/font.h"
#include "gfx2d/quad_batch.h"
#include "input/input_devices.h"

namespace vxl {

namespace {

constexpr int32_t inputTileSet = 3;
constexpr int32_t idlePassesPerBlink = 20;
constexpr int enterCharacter = 10;
constexpr int backspaceCharacter = 8;

void showLine(const TextValue& line, bool cursor, double x, double y) {
  drawTileSet(inputTileSet);
  if (cursor) {
    printText(runtime.currentFont, line + "_", x, y, 0);
  } else {
    printText(runtime.currentFont, line, x, y, 0);
  }
  if (textFrameDrawnHook != nullptr) {
    quadBatch.flush();  // the hook reads the frame back
    textFrameDrawnHook();
  }
  presentFrame();
}

}  // namespace

void inputText(TextValue& text, double x, double y) {
  OpenGLDodureda* renderer = drawingRenderer();
  InputDevices* input = runtime.input;
  // Without a screen or a keyboard, Enter could never arrive.
  if (renderer == nullptr || input == nullptr) return;

  renderer->sprites.grabScreenTiles(inputTileSet, renderer->screenWidth, renderer->screenHeight);
  showLine(text, false, x, y);
  bool cursor = false;
  int idlePasses = 0;
  for (;;) {
    const int character = input->readCharacter();
    if (character == enterCharacter) break;
    if (character == backspaceCharacter) {
      if (text.length > 0) text.setLength(static_cast<int32_t>(text.length - 1));
    } else if (character != 0) {
      const char typed = static_cast<char>(character);
      text.appendBytes(&typed, 1);
    } else if (++idlePasses > idlePassesPerBlink) {
      cursor = !cursor;
      idlePasses = 0;
    }
    showLine(text, cursor, x, y);
  }
  renderer->sprites.clearTileSet(inputTileSet);
}

double inputInteger(double x, double y) {
  TextValue line;
  inputText(line, x, y);
  return textToInteger(line);
}

double inputNumber(double x, double y) {
  TextValue line;
  inputText(line, x, y);
  return textToNumber(line);
}

}  // namespace vxl
