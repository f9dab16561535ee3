#include "core/gl_extensions.h"

#include <cstring>

#include "platform/video.h"

namespace vxl {

GlExtensions glExtensions;

void* glEntryPoint(const char* name) { return platform::glProcAddress(name); }

bool containsExtension(const char* extensions, const char* name) {
  return extensions && name && std::strstr(extensions, name) != nullptr;
}

bool containsExtensionWord(const char* extensions, const char* name) {
  if (!extensions || !name || !*name) return false;
  const size_t length = std::strlen(name);
  for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name)) {
    bool startsWord = p == extensions || p[-1] == ' ';
    bool endsWord = p[length] == ' ' || p[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

namespace {
template <typename Pointer>
void load(Pointer& pointer, const char* name) {
  pointer = reinterpret_cast<Pointer>(glEntryPoint(name));
}
}  // namespace

void loadGlExtensions() {
  glExtensions = GlExtensions{};
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  GlExtensions& e = glExtensions;
  if (containsExtension(extensions, "GL_ARB_multitexture")) {
    load(e.glActiveTextureARB, "glActiveTextureARB");
    load(e.glMultiTexCoord2fARB, "glMultiTexCoord2fARB");
    load(e.glClientActiveTextureARB, "glClientActiveTextureARB");
    load(e.glGenBuffersARB, "glGenBuffersARB");
    load(e.glBindBufferARB, "glBindBufferARB");
    load(e.glBufferDataARB, "glBufferDataARB");
    load(e.glDeleteBuffersARB, "glDeleteBuffersARB");
    load(e.glMapBufferARB, "glMapBufferARB");
    load(e.glUnmapBufferARB, "glUnmapBufferARB");
    load(e.glGetBufferParameterivARB, "glGetBufferParameterivARB");
  }
  if (containsExtension(extensions, "GL_ARB_fragment_program")) {
    load(e.glCreateProgramObjectARB, "glCreateProgramObjectARB");
    load(e.glDeleteObjectARB, "glDeleteObjectARB");
    load(e.glCreateShaderObjectARB, "glCreateShaderObjectARB");
    load(e.glShaderSourceARB, "glShaderSourceARB");
    load(e.glCompileShaderARB, "glCompileShaderARB");
    load(e.glGetObjectParameterivARB, "glGetObjectParameterivARB");
    load(e.glAttachObjectARB, "glAttachObjectARB");
    load(e.glGetInfoLogARB, "glGetInfoLogARB");
    load(e.glLinkProgramARB, "glLinkProgramARB");
    load(e.glUseProgramObjectARB, "glUseProgramObjectARB");
    load(e.glGetUniformLocationARB, "glGetUniformLocationARB");
    load(e.glUniform1fARB, "glUniform1fARB");
    load(e.glUniform1iARB, "glUniform1iARB");
    load(e.glGetAttribLocationARB, "glGetAttribLocationARB");
    load(e.glVertexAttrib1fARB, "glVertexAttrib1fARB");
  }
}

}  // namespace vxl
