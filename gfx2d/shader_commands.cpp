// The shader commands over the runtime's shader table.

#include <string>

#include <vxl/shaders.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "files/byte_stream.h"
#include "files/pack_resolver.h"
#include "gfx2d/shader_table.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

void toDebugOutput(std::string_view text) {
  if (shaderDebugOutput == nullptr) return;
  std::string line(text);
  line += '\n';
  shaderDebugOutput(line.c_str());
}

// The table while the GL context lives, with pending 2D drawing flushed
// under the program that was in use.
ShaderTable* shaderTable() {
  OpenGLDodureda* renderer = runtime.renderer;
  if (runtime.shaders == nullptr || renderer == nullptr || !renderer->contextAlive) return nullptr;
  renderer->syncGlState();
  return runtime.shaders;
}

}  // namespace

bool loadShader(double index, const TextValue& vertexFile, const TextValue& fragmentFile) {
  ShaderTable* table = shaderTable();
  if (table == nullptr) return false;
  // Resolving the second name releases the first one's memory file unless a
  // stream still holds it.
  const ResolvedFile vertex = resolveMediaFile(vertexFile.buffer);
  ByteStream keepVertex;
  if (vertex) keepVertex.open(vertex.name);
  const ResolvedFile fragment = resolveMediaFile(fragmentFile.buffer);
  return table->loadShader(integerArgument(index), vertex ? vertex.name.c_str() : nullptr,
                           fragment ? fragment.name.c_str() : nullptr, toDebugOutput);
}

void useShader(double index) {
  if (ShaderTable* table = shaderTable()) table->useShader(integerArgument(index));
}

void setShaderUniform(const TextValue& name, double value) {
  if (ShaderTable* table = shaderTable()) table->setUniformFloat(name.buffer, static_cast<float>(value), toDebugOutput);
}

void setShaderUniformInt(const TextValue& name, double value) {
  if (ShaderTable* table = shaderTable()) table->setUniformInt(name.buffer, integerArgument(value), toDebugOutput);
}

void setShaderAttribute(const TextValue& name, double value) {
  if (ShaderTable* table = shaderTable())
    table->setAttributeFloat(name.buffer, static_cast<float>(value), toDebugOutput);
}

}  // namespace vxl
