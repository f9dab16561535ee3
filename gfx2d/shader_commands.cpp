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

// Adds a newline and passes the text to the host's callback; nothing is sent when no callback is
// installed.
void sendShaderMessage(std::string_view text) {
  if (shaderDebugOutput == nullptr) return;
  std::string line(text);
  line += '\n';
  shaderDebugOutput(line.c_str());
}

// Gives null when there is no shader table, no renderer or no live context; otherwise GL state is
// brought in step before the table is used.
ShaderTable* liveShaderTable() {
  OpenGLDodureda* renderer = runtime.renderer;
  if (runtime.shaders == nullptr || renderer == nullptr || !renderer->contextAlive) return nullptr;
  renderer->syncGlState();
  return runtime.shaders;
}

bool loadShaderFiles(ShaderTable& table, int32_t index, const char* vertexFile, const char* fragmentFile,
                     const ShaderSink& sink) {
  // Resolving the second name releases the first one's memory file unless a
  // stream still holds it.
  const ResolvedFile vertex = resolveMediaFile(vertexFile);
  // Kept open until the return, which is after table.loadShader has read both files.
  ByteStream keepVertex;
  if (vertex) keepVertex.open(vertex.name);
  const ResolvedFile fragment = resolveMediaFile(fragmentFile);
  // A name that does not resolve is passed as null, which the table treats as a missing stage and
  // leaves out.
  return table.loadShader(index, vertex ? vertex.name.c_str() : nullptr, fragment ? fragment.name.c_str() : nullptr,
                          sink);
}

bool loadShader(double index, const TextValue& vertexFile, const TextValue& fragmentFile) {
  ShaderTable* table = liveShaderTable();
  // The slot number is taken as a whole number, and compile and link logs go to the debug
  // callback.
  return table && loadShaderFiles(*table, integerArgument(index), vertexFile.buffer, fragmentFile.buffer,
                                  sendShaderMessage);
}

void useShader(double index) {
  if (ShaderTable* table = liveShaderTable()) table->useShader(integerArgument(index));
}

void setShaderUniform(const TextValue& name, double value) {
  if (ShaderTable* table = liveShaderTable()) table->setUniformFloat(name.buffer, static_cast<float>(value), sendShaderMessage);
}

void setShaderUniformInt(const TextValue& name, double value) {
  if (ShaderTable* table = liveShaderTable()) table->setUniformInt(name.buffer, integerArgument(value), sendShaderMessage);
}

void setShaderAttribute(const TextValue& name, double value) {
  if (ShaderTable* table = liveShaderTable())
    table->setAttributeFloat(name.buffer, static_cast<float>(value), sendShaderMessage);
}

}  // namespace vxl
