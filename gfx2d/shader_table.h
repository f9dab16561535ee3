#pragma once
// The table of 255 GLSL programs (a vertex and a fragment shader each, read
// from text files) and the program in use. Programs go through the ARB
// shader-object entry points; without them loads fail and the rest does
// nothing. Messages (info logs, failures, unknown names) go to an optional
// sink.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vxl {

constexpr int32_t shaderCount = 255;

using ShaderSink = std::function<void(std::string_view text)>;

struct ShaderEntry {
  uint32_t program;  // 0 = none
  uint32_t vertexShader;
  uint32_t fragmentShader;
};

class ShaderTable {
 public:
  ShaderTable() = default;
  ShaderTable(const ShaderTable&) = delete;
  ShaderTable& operator=(const ShaderTable&) = delete;

  // Replaces entry `index` (0..254) with a program of the two files (disk or
  // "mem://" names; null or empty for none). A file that cannot be read is
  // left out silently. False when the index is out of range, shaders are
  // unsupported, a stage fails to compile, linking fails, or neither file
  // could be read.
  bool loadShader(int32_t index, const char* vertexFile, const char* fragmentFile, const ShaderSink& sink);
  // 0..254: that program is used from now on; anything else: fixed function.
  void useShader(int32_t index);
  // Act on the program in use; an unknown name is reported to the sink.
  void setUniformFloat(const char* name, float value, const ShaderSink& sink);
  void setUniformInt(const char* name, int32_t value, const ShaderSink& sink);
  void setAttributeFloat(const char* name, float value, const ShaderSink& sink);

  const ShaderEntry& entry(int32_t index) const { return entries_[index]; }
  int32_t currentShader() const { return currentShader_; }

  // Deletes every program and shader object (while the GL context lives).
  void release();

 private:
  bool compileStage(const char* file, unsigned type, uint32_t& shader, const char* failure, const ShaderSink& sink);
  int32_t location(const char* name, bool attribute, const ShaderSink& sink);

  std::array<ShaderEntry, shaderCount> entries_{};
  int32_t currentShader_ = -1;
  bool unsupportedReported_ = false;  // "No OpenGL 2.0 Shader Support" is said once
};

// Where the shader commands send their messages, each followed by a line
// feed: start-up points it at the debugger output ("TX" messages while a
// debugger is attached); null sends them nowhere.
extern void (*shaderDebugOutput)(const char* text);

// Sends one message and a line feed to `shaderDebugOutput`.
void sendShaderMessage(std::string_view text);

// The runtime's table while the GL context lives (null otherwise), with the
// pending 2D drawing flushed under the program that was in use.
ShaderTable* liveShaderTable();

// Resolves both file names (disk or pack) and loads them into entry `index`.
bool loadShaderFiles(ShaderTable& table, int32_t index, const char* vertexFile, const char* fragmentFile,
                     const ShaderSink& sink);

}  // namespace vxl
