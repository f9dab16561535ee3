// The demo user program "DureriZidizuriv": a falling-glyph animation. Its
// settings and main routine live in glyph_rain.cpp; this file binds them to
// the runtime together with the (empty) registry of user functions.

#include <vxl/program.h>

#include "app/glyph_rain.h"

namespace {

const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {vxl::glyphRainSettings, vxl::runGlyphRain, functions};
