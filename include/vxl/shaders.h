#pragma once
// Shader programs: up to 255 GLSL programs (0 to 254), each made of a vertex
// and a fragment shader read from text files (on disk or in the program's
// pack). One program at a time is in use; presenting a frame returns to the
// fixed-function pipeline, so a program must be made current again in every
// frame that uses it. Compiler and linker messages and unknown names go to
// the debug output.

#include <vxl/text_value.h>

namespace vxl {

// Loads a program into `index`, replacing what was there. Either file name
// may be empty (a program of one shader); a file that cannot be found is
// left out. False when the index is outside 0..254, the graphics driver has
// no shader support, a shader does not compile, the program does not link,
// or no file was found.
bool loadShader(double index, const TextValue& vertexFile, const TextValue& fragmentFile);
// 0..254: use that program from now on; anything else: fixed function.
void useShader(double index);
// Set a float or integer uniform, or a float vertex attribute, of the
// program in use by name.
void setShaderUniform(const TextValue& name, double value);
void setShaderUniformInt(const TextValue& name, double value);
void setShaderAttribute(const TextValue& name, double value);

}  // namespace vxl
