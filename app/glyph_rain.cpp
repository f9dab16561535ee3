/*
 * Drives the falling-glyph demo: runGlyphRain sets up the screen and strip once through
 * startGlyphRain, then loops runFrame and presentFrame for ever. runFrame reaches the clock,
 * random numbers and drawing only through the GlyphRainCommands passed in, which
 * runtimeGlyphRainCommands binds to the runtime. The live glyphs and the next spawn time persist
 * in one GlyphRain from frame to frame.
 */
#include "app/glyph_rain.h"

#include <vxl/core.h>
#include <vxl/files.h>
#include <vxl/gfx2d.h>
#include <vxl/input.h>
#include <vxl/values.h>

namespace vxl {

void GlyphRain::runFrame(const GlyphRainCommands& commands) {
  if (commands.sinceStartTimer() > nextSpawnTime) {
    for (int column = 0; column < kGlyphColumns; ++column) {
      glyphTemplate.y = kGlyphStartY;
      glyphTemplate.x = column * kGlyphWidth;
      glyphTemplate.speed = 0;
      glyphTemplate.frame = commands.randomRange(kLastGlyphFrame);
      glyphTemplate.acceleration = commands.randomRange(kMaxAcceleration);
      appendElement(glyphs, glyphTemplate);
    }
    // Counted from now rather than from the old spawn time, so a late frame spawns one row, not a
    // burst of catch-up rows.
    nextSpawnTime = commands.sinceStartTimer() + kSpawnInterval;
  }

  int32_t i = 0;
  while (i < dimensionSize(glyphs, 0)) {
    Glyph& glyph = glyphs(i);
    // The cap is checked before adding, so speed can overshoot it: acceleration 25 gives 2.5, then
    // 5. Acceleration 0 leaves a glyph at its start row for good.
    if (glyph.maxSpeed > glyph.speed) glyph.speed += glyph.acceleration / 10;
    glyph.y += glyph.speed;
    commands.drawGlyph(glyph.x, glyph.y, glyph.frame);
    if (glyph.y > viewHeight)
      removeElement(glyphs, i);  // the next glyph moves into place i
    else
      ++i;
  }
}

GlyphRainCommands runtimeGlyphRainCommands() {
  return {
      sinceStartTimer,
      [](double n) { return randomRange(n); },
      [](double x, double y, double frame) { drawAnimationFrame(kGlyphStripSlot, frame, x, y); },
  };
}

void startGlyphRain(GlyphRain& rain) {
  setScreen(300, 500, 0);
  showPointer(0);
  setAutoPause(0);
  setCurrentDirectory("Media");
  // A missing strip is reported through the error code; the slot then
  // draws nothing.
  loadAnimationStrip("matrix.png", kGlyphStripSlot, 13, 14);
  screenSize(rain.viewWidth, rain.viewHeight);
}

void runGlyphRain() {
  static GlyphRain rain;
  startGlyphRain(rain);
  const GlyphRainCommands commands = runtimeGlyphRainCommands();
  for (;;) {
    rain.runFrame(commands);
    presentFrame();
  }
}

void glyphRainSettings(ProjectSettings& settings) {
  settings.windowWidth = 640;
  settings.windowHeight = 480;
  settings.frameRate = 60;
  settings.fullscreen = 0;
  settings.multisampleSamples = 0;
  settings.debugMode = 0;
  settings.hidePointer = 0;
  settings.title = "DureriZidizuriv";
}

}  // namespace vxl
