/*
 * Fills the global glExtensions table with entry points taken from the current context's extension
 * string. An extension counts as available when its name occurs in that string and is not listed
 * as a whole word in VXL_HIDE_GL_EXTENSIONS. Only then are its entry points looked up by name
 * through the platform. loadGlExtensions covers the multitexture/buffer and shader groups and
 * loadFramebufferExtensions the framebuffer group. Both read GL_EXTENSIONS, so both need a current
 * context.
 */
#include "core/gl_extensions.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/video.h"

namespace vxl {

GlExtensions glExtensions;

void* glEntryPoint(const char* name) { return platform::glProcAddress(name); }

bool containsExtension(const char* extensions, const char* name) {
  // Null inputs give false rather than reaching strstr. The match may lie inside a longer name:
  // "GL_ARB_multisample" is found in "GL_ARB_multisample_ext".
  return extensions && name && std::strstr(extensions, name) != nullptr;
}

bool containsExtensionWord(const char* extensions, const char* name) {
  // An empty name would match at every position, so it counts as absent.
  if (!extensions || !name || !*name) return false;
  const size_t length = std::strlen(name);
  // Searching again from p + 1 walks past matches embedded in longer names. In "GL_X_ext GL_X",
  // the first hit fails the end test and the second passes.
  for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name)) {
    bool startsWord = p == extensions || p[-1] == ' ';
    bool endsWord = p[length] == ' ' || p[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

bool extensionAvailable(const char* extensions, const char* name) {
  if (!containsExtension(extensions, name)) return false;
  const char* hidden = std::getenv("VXL_HIDE_GL_EXTENSIONS");
  if (!hidden) return true;
  std::string list = hidden;
  // Commas, tabs and newlines become blanks so the whole-word test can read the list; "A,B"
  // becomes "A B".
  for (char& c : list)
    if (c == ',' || c == '\t' || c == '\n') c = ' ';
  // Hiding needs the exact name: listing "GL_EXT_framebuffer" does not hide
  // "GL_EXT_framebuffer_object".
  return !containsExtensionWord(list.c_str(), name);
}

namespace {
template <typename Pointer>
void load(Pointer& pointer, const char* name) {
  // The untyped address is cast to the field's own function-pointer type, so no load call needs a
  // cast of its own.
  pointer = reinterpret_cast<Pointer>(glEntryPoint(name));
}
}  // namespace

void loadGlExtensions() {
  // Resetting the whole table first leaves every pointer of an unavailable or hidden extension
  // null, including pointers loaded for an earlier context.
  glExtensions = GlExtensions{};
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  GlExtensions& e = glExtensions;
  if (extensionAvailable(extensions, "GL_ARB_multitexture")) {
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
  if (extensionAvailable(extensions, "GL_ARB_fragment_program")) {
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

// The window system hands out an address for any name, so the extension
// string decides whether the entry points are real.
void loadFramebufferExtensions() {
  GlExtensions& e = glExtensions;
  // Each pointer is nulled first, so a context without the extension keeps none of the pointers
  // from a previous load.
  e.glBindRenderbufferEXT = nullptr;
  e.glDeleteRenderbuffersEXT = nullptr;
  e.glGenRenderbuffersEXT = nullptr;
  e.glRenderbufferStorageEXT = nullptr;
  e.glBindFramebufferEXT = nullptr;
  e.glDeleteFramebuffersEXT = nullptr;
  e.glGenFramebuffersEXT = nullptr;
  e.glCheckFramebufferStatusEXT = nullptr;
  e.glFramebufferTexture2DEXT = nullptr;
  e.glFramebufferRenderbufferEXT = nullptr;
  e.glGetFramebufferAttachmentParameterivEXT = nullptr;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!extensionAvailable(extensions, "GL_EXT_framebuffer_object")) return;
  load(e.glBindRenderbufferEXT, "glBindRenderbufferEXT");
  load(e.glDeleteRenderbuffersEXT, "glDeleteRenderbuffersEXT");
  load(e.glGenRenderbuffersEXT, "glGenRenderbuffersEXT");
  load(e.glRenderbufferStorageEXT, "glRenderbufferStorageEXT");
  load(e.glBindFramebufferEXT, "glBindFramebufferEXT");
  load(e.glDeleteFramebuffersEXT, "glDeleteFramebuffersEXT");
  load(e.glGenFramebuffersEXT, "glGenFramebuffersEXT");
  load(e.glCheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT");
  load(e.glFramebufferTexture2DEXT, "glFramebufferTexture2DEXT");
  load(e.glFramebufferRenderbufferEXT, "glFramebufferRenderbufferEXT");
  load(e.glGetFramebufferAttachmentParameterivEXT, "glGetFramebufferAttachmentParameterivEXT");
}

}  // namespace vxl
