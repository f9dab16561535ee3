// The 3D commands for lights, the cel-shade table, debug drawing and
// shaders.

#include <algorithm>
#include <cmath>
#include <string>

#include <vxl/gfx3d.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "gfx2d/shader_table.h"
#include "gfx3d/command_layer.h"
#include "gfx3d/debug_drawing.h"
#include "gfx3d/effects.h"
#include "gfx3d/engine.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

constexpr int32_t lightMarkerColour = 0x80C8FF;
constexpr int32_t spotDirectionColour = 0x6CAAE1;

// Both the debug markers and the shader messages depend on the debugMode setting at the moment of
// the call.
bool debugDrawing() { return runtime.settings.debugMode != 0; }

// NaN becomes 1 and other values are held to 1..512 pixels: 0.2 gives 1 and 1000 gives 512.
float clampedWidth(double width) { return static_cast<float>(std::clamp(std::isnan(width) ? 1.0 : width, 1.0, 512.0)); }

// The 3D shader commands speak only in debug builds.
void toDebugOutputInDebugBuilds(std::string_view text) {
  if (debugDrawing()) sendShaderMessage(text);
}

}  // namespace

void setLight(double number, double colour, double x, double y, double z, double directionX, double directionY,
              double directionZ, double cutOff) {
  // Nothing is set while there is no drawing engine.
  Dodureda3D* engine = drawingEngine3D();
  if (!engine) return;
  const float p[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  const float d[3] = {static_cast<float>(directionX), static_cast<float>(directionY), static_cast<float>(directionZ)};
  const float c = static_cast<float>(cutOff);
  setLight(*engine, integerArgument(number), integerArgument(colour), p, d, c);
  // Markers are drawn only for the OpenGL lights; the effect light, which has a negative number,
  // gets none.
  if (!debugDrawing() || integerArgument(number) < 0) return;
  drawDebugPoint(vector3(x, y, z), lightMarkerColour, 40);
  // Only a non-zero cut-off of at most 90 (a spot light) gets a direction line, 500 units long. A
  // zero direction keeps length 1, so the line collapses onto the light's position.
  if (c != 0 && c <= 90) {
    float direction[3] = {d[0], d[1], d[2]};
    const float squared = direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
    const float length = squared > 1e-7f ? std::sqrt(squared) : 1.0f;
    drawDebugLine(vector3(x, y, z),
                  {p[0] + 500 * direction[0] / length, p[1] + 500 * direction[1] / length,
                   p[2] + 500 * direction[2] / length},
                  spotDirectionColour, 3);
  }
}

void setCameraLight(double number, double colour) {
  Dodureda3D* engine = engine3D();
  if (!engine) return;
  const float* e = engine->cameraEye;
  const float* t = engine->cameraTarget;
  // Cut-off 180 makes the light directional, pointing from the eye toward the target. With no
  // drawing engine the inner setLight returns without effect.
  setLight(number, colour, e[0], e[1], e[2], t[0] - e[0], t[1] - e[1], t[2] - e[2], 180);
}

void setCelShadeTable(NumberArray& levels) {
  Dodureda3D* engine = drawingEngine3D();
  if (!engine) return;
  std::vector<uint8_t> bytes;
  // A negative first dimension counts as empty, which the engine turns into the single level 255.
  const int32_t count = std::max(levels.dims[0], 0);
  for (int32_t i = 0; i < count; ++i) {
    // Levels are clamped to 0..1 and scaled with truncation: 0.5 gives 127.
    const double value = std::clamp(levels(i), 0.0, 1.0);
    bytes.push_back(static_cast<uint8_t>(value * 255));
  }
  setCelShadeTable(*engine, std::move(bytes));
}

void drawDebugLine3D(double x1, double y1, double z1, double x2, double y2, double z2, double width, double colour) {
  drawDebugLine(vector3(x1, y1, z1), vector3(x2, y2, z2), integerArgument(colour), clampedWidth(width));
}

void drawDebugPoint3D(double x, double y, double z, double size, double colour) {
  drawDebugPoint(vector3(x, y, z), integerArgument(colour), clampedWidth(size));
}

bool loadShader3D(double index, const TextValue& vertexFile, const TextValue& fragmentFile) {
  ShaderTable* table = liveShaderTable();
  // False when no shader table is live; otherwise the loader's result, with its messages passed
  // through the debugMode filter.
  return table && loadShaderFiles(*table, integerArgument(index), vertexFile.buffer, fragmentFile.buffer,
                                  toDebugOutputInDebugBuilds);
}

void selectShader3D(double index) {
  ShaderTable* table = liveShaderTable();
  if (table == nullptr) return;
  table->useShader(integerArgument(index));
  // The engine's activeShader follows the table only when the engine exists.
  if (Dodureda3D* engine = engine3D()) engine->activeShader = table->currentShader();
}

void setShaderUniform3D(const TextValue& name, double value) {
  if (ShaderTable* table = liveShaderTable())
    table->setUniformFloat(name.buffer, static_cast<float>(value), toDebugOutputInDebugBuilds);
}

void setMeshTextureUniforms() {
  ShaderTable* table = liveShaderTable();
  // Skipped when no shader is current, which is when currentShader() is below 0; the null callback
  // passes no messages on.
  if (table == nullptr || table->currentShader() < 0) return;
  table->setUniformInt("TextureID1", 0, nullptr);
  table->setUniformInt("TextureID2", 1, nullptr);
}

}  // namespace vxl
