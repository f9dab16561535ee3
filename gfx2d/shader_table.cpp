/*
 * Keeps a fixed table of GLSL programs built through the ARB shader-object entry points in
 * glExtensions; each entry point is checked before use. loadShader deletes what an entry held,
 * compiles a vertex and a fragment stage from files, links them into a program, and sends compile
 * and link logs to the sink. useShader selects an entry or none, and the uniform and attribute
 * setters look names up in the selected entry's program on every call. release unbinds the
 * program, deletes every object and empties all entries.
 */
#include "gfx2d/shader_table.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <string>

#include "core/gl_extensions.h"
#include "files/byte_stream.h"

namespace vxl {

// The host's message callback; while it is null, sendShaderMessage drops every message.
void (*shaderDebugOutput)(const char* text) = nullptr;

namespace {

// The whole file as text; false when it cannot be opened or read.
bool readShaderSource(const char* name, std::string& text) {
  ByteStream stream;
  if (name == nullptr || *name == '\0' || !stream.open(name)) return false;
  text.assign(static_cast<size_t>(stream.size()), '\0');
  // An empty file counts as read, so its stage is compiled from empty text.
  if (text.empty()) return true;
  // A short read counts as a failure to read.
  return stream.readUpTo(text.data(), stream.size()) == stream.size();
}

void sendInfoLog(GLhandleARB object, const ShaderSink& sink) {
  const GlExtensions& e = glExtensions;
  if (!sink || !e.glGetObjectParameterivARB || !e.glGetInfoLogARB) return;
  GLint length = 0;
  e.glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
  // A length of zero or less means there is no log to send.
  if (length <= 0) return;
  std::string log(static_cast<size_t>(length), '\0');
  GLsizei written = 0;
  e.glGetInfoLogARB(object, length, &written, log.data());
  // The count written is clamped to between 0 and length; for example, length 20 with 19 written
  // keeps 19 characters.
  log.resize(static_cast<size_t>(std::max<GLsizei>(0, std::min<GLsizei>(written, length))));
  sink(log);
}

void send(const ShaderSink& sink, std::string_view text) {
  if (sink) sink(text);
}

}  // namespace

bool ShaderTable::compileStage(const char* file, unsigned type, uint32_t& shader, const char* failure,
                               const ShaderSink& sink) {
  std::string source;
  // shader is still 0 here, because loadShader cleared it, so the entry simply has no such stage.
  if (!readShaderSource(file, source)) return true;  // a missing file leaves the stage out
  const GlExtensions& e = glExtensions;
  // The object is stored in the entry before compiling, so after a failed compile the next load or
  // release still deletes it.
  shader = e.glCreateShaderObjectARB(type);
  const GLcharARB* text = source.c_str();
  if (e.glShaderSourceARB) e.glShaderSourceARB(shader, 1, &text, nullptr);
  e.glCompileShaderARB(shader);
  GLint compiled = 0;
  if (e.glGetObjectParameterivARB) e.glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
  // When the status query is missing, compiled stays 0 and the stage is reported as failed.
  if (compiled) return true;
  sendInfoLog(shader, sink);
  send(sink, failure);
  return false;
}

bool ShaderTable::loadShader(int32_t index, const char* vertexFile, const char* fragmentFile,
                             const ShaderSink& sink) {
  // An out-of-range index loads nothing and reports nothing.
  if (index < 0 || index >= shaderCount) return false;
  const GlExtensions& e = glExtensions;
  if (!e.glCreateShaderObjectARB || !e.glCompileShaderARB || !e.glLinkProgramARB) {
    // The missing support is reported to the sink only once for each table.
    if (!unsupportedReported_) send(sink, "No OpenGL 2.0 Shader Support");
    unsupportedReported_ = true;
    return false;
  }
  ShaderEntry& entry = entries_[index];
  if (e.glDeleteObjectARB) {
    // Every old object is deleted and its handle set to 0 before the new stages are compiled.
    for (uint32_t* object : {&entry.program, &entry.vertexShader, &entry.fragmentShader}) {
      if (*object != 0) e.glDeleteObjectARB(*object);
      *object = 0;
    }
  }
  bool failed = !compileStage(vertexFile, GL_VERTEX_SHADER_ARB, entry.vertexShader, "vertex shader failed", sink);
  // The fragment stage is compiled only when the vertex stage succeeded or was left out.
  if (!failed)
    failed = !compileStage(fragmentFile, GL_FRAGMENT_SHADER_ARB, entry.fragmentShader, "fragment shader failed", sink);
  if (failed) return false;
  // Nothing read is nothing loaded, rather than an empty success.
  if (entry.vertexShader == 0 && entry.fragmentShader == 0) return false;
  // Without these entry points the compiled stages stay in the entry and no program is made.
  if (!e.glCreateProgramObjectARB || !e.glAttachObjectARB) return false;
  entry.program = e.glCreateProgramObjectARB();
  if (entry.vertexShader != 0) e.glAttachObjectARB(entry.program, entry.vertexShader);
  if (entry.fragmentShader != 0) e.glAttachObjectARB(entry.program, entry.fragmentShader);
  e.glLinkProgramARB(entry.program);
  GLint linked = 0;
  if (e.glGetObjectParameterivARB) e.glGetObjectParameterivARB(entry.program, GL_OBJECT_LINK_STATUS_ARB, &linked);
  // When the status query is missing, linked stays 0 and the link is reported as failed.
  if (linked) return true;
  sendInfoLog(entry.program, sink);
  send(sink, "link shader failed");
  return false;
}

void ShaderTable::useShader(int32_t index) {
  const GlExtensions& e = glExtensions;
  if (!e.glUseProgramObjectARB) return;
  // Any index outside the table, such as -1, unbinds the program and selects nothing. A valid
  // entry that holds no program binds program 0 but stays selected.
  if (index >= 0 && index < shaderCount) {
    currentShader_ = index;
    e.glUseProgramObjectARB(entries_[index].program);
  } else {
    e.glUseProgramObjectARB(0);
    currentShader_ = -1;
  }
}

int32_t ShaderTable::location(const char* name, bool attribute, const ShaderSink& sink) {
  const GlExtensions& e = glExtensions;
  // The callers have already checked that currentShader_ is not negative.
  const GLhandleARB program = entries_[currentShader_].program;
  // An entry that holds no program has no names (and asking GL would only
  // raise an error).
  const GLint found = program == 0  ? -1
                      : attribute ? e.glGetAttribLocationARB(program, name)
                                  : e.glGetUniformLocationARB(program, name);
  // GL also returns -1 for names that the program does not use. The message is sent as two
  // separate texts, the kind and then the name.
  if (found == -1) {
    send(sink, attribute ? "undefined attrib:" : "undefined uniform:");
    send(sink, name);
  }
  return found;
}

void ShaderTable::setUniformFloat(const char* name, float value, const ShaderSink& sink) {
  const GlExtensions& e = glExtensions;
  // Does nothing when the entry points are missing, no shader is selected, or the name is null.
  if (!e.glGetUniformLocationARB || !e.glUniform1fARB || currentShader_ < 0 || name == nullptr) return;
  const int32_t at = location(name, false, sink);
  if (at != -1) e.glUniform1fARB(at, value);
}

void ShaderTable::setUniformInt(const char* name, int32_t value, const ShaderSink& sink) {
  const GlExtensions& e = glExtensions;
  if (!e.glGetUniformLocationARB || !e.glUniform1iARB || currentShader_ < 0 || name == nullptr) return;
  const int32_t at = location(name, false, sink);
  if (at != -1) e.glUniform1iARB(at, value);
}

void ShaderTable::setAttributeFloat(const char* name, float value, const ShaderSink& sink) {
  const GlExtensions& e = glExtensions;
  // Unlike the uniform setters, this one also needs glUseProgramObjectARB.
  if (!e.glUseProgramObjectARB || !e.glGetAttribLocationARB || !e.glVertexAttrib1fARB || currentShader_ < 0 ||
      name == nullptr)
    return;
  const int32_t at = location(name, true, sink);
  if (at != -1) e.glVertexAttrib1fARB(static_cast<GLuint>(at), value);
}

void ShaderTable::release() {
  const GlExtensions& e = glExtensions;
  // The program is unbound only when a shader is selected.
  if (e.glUseProgramObjectARB && currentShader_ >= 0) e.glUseProgramObjectARB(0);
  currentShader_ = -1;
  for (ShaderEntry& entry : entries_) {
    if (e.glDeleteObjectARB) {
      for (uint32_t object : {entry.program, entry.vertexShader, entry.fragmentShader})
        if (object != 0) e.glDeleteObjectARB(object);
    }
    // The entry goes back to its default values, whether or not its objects could be deleted.
    entry = ShaderEntry{};
  }
}

}  // namespace vxl
