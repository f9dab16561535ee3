// The offscreen surface, pixel reading, grab and save commands.

#include <vxl/gfx2d.h>

#include "core/errors.h"
#include "core/renderer.h"
#include "core/runtime_state.h"
#include "gfx2d/drawing_state.h"
#include "gfx2d/offscreen_surfaces.h"
#include "gfx2d/screen_capture.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

// The error code saveScreen and saveSprite set when no renderer is available or the image is not
// written.
constexpr int32_t notWritten = 3;

}  // namespace

// Each command here does nothing when drawingRenderer() gives null.
void createSurface(double surface, double slot, double width, double height) {
  if (OpenGLDodureda* renderer = drawingRenderer())
    createSurface(*renderer, integerArgument(surface), integerArgument(slot), integerArgument(width),
                  integerArgument(height));
}

void useSurface(double surface) {
  if (OpenGLDodureda* renderer = drawingRenderer()) useSurface(*renderer, integerArgument(surface));
}

double getPixel(double x, double y) {
  OpenGLDodureda* renderer = drawingRenderer();
  // Without a renderer the pixel reads as 0.
  return renderer != nullptr ? readTargetPixel(*renderer, integerArgument(x), integerArgument(y)) : 0;
}

void grabSprite(double slot, double x, double y, double width, double height) {
  if (OpenGLDodureda* renderer = drawingRenderer())
    grabSpriteRectangle(*renderer, integerArgument(slot), integerArgument(x), integerArgument(y),
                        integerArgument(width), integerArgument(height));
}

bool saveScreen(const TextValue& file) {
  // Cleared first, so a successful save leaves no earlier error code.
  clearErrorCode();
  OpenGLDodureda* renderer = drawingRenderer();
  // A missing renderer counts as a failed write and sets the same code.
  if (renderer == nullptr || !saveScreenImage(*renderer, file.buffer)) {
    setErrorCode(notWritten);
    return false;
  }
  return true;
}

bool saveSprite(const TextValue& file, double slot) {
  clearErrorCode();
  OpenGLDodureda* renderer = drawingRenderer();
  if (renderer == nullptr || !saveSpriteImage(*renderer, file.buffer, integerArgument(slot))) {
    setErrorCode(notWritten);
    return false;
  }
  return true;
}

}  // namespace vxl
