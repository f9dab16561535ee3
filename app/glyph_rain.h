#pragma once
// The demo's falling-glyph animation: rows of 41 glyphs spawned every 100 ms
// along the top edge, each accelerating downwards to a speed cap, drawn as
// one frame of the animation strip in sprite slot 0, and dropped once it has
// fallen below the bottom edge.
//
// The frame logic takes the runtime commands it uses as parameters, so that
// it can run against a simulated clock and scripted random numbers.

#include <cstdint>
#include <functional>

#include <vxl/program.h>
#include <vxl/value_array.h>

namespace vxl {

struct Glyph {
  double x = 0;             // left edge in pixels
  double y = 0;             // top edge in pixels
  double speed = 0;         // pixels per frame, downwards
  double maxSpeed = 3;      // acceleration stops once speed is not below it
  double acceleration = 0;  // tenths of a pixel per frame per frame
  double frame = 0;         // frame number in the animation strip
};

struct GlyphRainCommands {
  std::function<double()> sinceStartTimer;          // milliseconds
  std::function<int32_t(double)> randomRange;       // 0 .. n inclusive
  std::function<void(double x, double y, double frame)> drawGlyph;  // strip 0
};

inline constexpr int kGlyphColumns = 41;
inline constexpr double kGlyphWidth = 14;
inline constexpr double kGlyphStartY = -14;
inline constexpr double kSpawnInterval = 100;  // milliseconds
inline constexpr double kLastGlyphFrame = 181;
inline constexpr double kMaxAcceleration = 100;
inline constexpr double kGlyphStripSlot = 0;

// The user program's globals.
struct GlyphRain {
  double nextSpawnTime = 0;
  double viewWidth = 0;
  double viewHeight = 0;
  Glyph glyphTemplate;
  ValueArray<Glyph> glyphs;  // live glyphs, oldest first

  // One pass of the main loop without presenting the frame: spawns a row
  // when the timer has passed the spawn time, then moves, draws and drops
  // the glyphs.
  void runFrame(const GlyphRainCommands& commands);
};

// The commands of the running runtime.
GlyphRainCommands runtimeGlyphRainCommands();

// The main routine's set-up: a 300 x 500 window, the pointer hidden, no
// automatic pause, "Media" as the current directory, "matrix.png" as a strip
// of 13 x 14 frames in sprite slot 0, and the screen size read back.
void startGlyphRain(GlyphRain& rain);

// The demo's settings routine and main routine (which never returns).
void glyphRainSettings(ProjectSettings& settings);
[[noreturn]] void runGlyphRain();

}  // namespace vxl
