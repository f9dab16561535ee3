// Shader programs: loading, the messages, uniforms proven by pixels read back.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <vxl/core.h>
#include <vxl/gfx2d.h>
#include <vxl/shaders.h>

#include "core/gl_extensions.h"
#include "core/runtime_state.h"
#include "files/memory_files.h"
#include "gfx2d/render_fixture.h"
#include "gfx2d/shader_table.h"

namespace vxl {
namespace {

using test::Rgba;

// Red follows the float uniform `level`, green follows the int `flag` and blue is always 1, so
// level 1 with flag 0 reads back as (255, 0, 255) and level 0 with flag 1 as (0, 255, 255).
constexpr const char* uniformColour =
    "uniform float level;\n"
    "uniform int flag;\n"
    "void main() { gl_FragColor = vec4(level, float(flag), 1.0, 1.0); }\n";
// Only the fixed-function transform, so whatever colour is drawn comes from the fragment stage
// paired with it.
constexpr const char* passThrough = "void main() { gl_Position = ftransform(); }\n";
// Hands the per-vertex attribute `shade` to the fragment stage through the varying `v`.
constexpr const char* attributeVertex =
    "attribute float shade;\n"
    "varying float v;\n"
    "void main() { v = shade; gl_Position = ftransform(); }\n";
// Paints grey at the level of `v`, so a shade of 0.5 reads back near 128 in every channel.
constexpr const char* attributeFragment =
    "varying float v;\n"
    "void main() { gl_FragColor = vec4(v, v, v, 1.0); }\n";

// Each test gets its own ShaderTable on the renderer shared by all render tests, and every text
// the table reports lands in `messages`.
class ShaderTest : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    messages.clear();
  }
  // The GL context outlives the test, so the table's program is dropped from use before its
  // objects are released; a program left current would colour later tests' pixels.
  void TearDown() override {
    table.useShader(-1);
    table.release();
    RenderTest::TearDown();
  }
  // Writes the source into a temporary file owned by the fixture and returns its path, which stays
  // valid until the test ends.
  std::string file(const std::string& name, const std::string& text) {
    return files.write(name, test::Bytes(text.begin(), text.end()));
  }
  // Draws a white rectangle over the screen with whatever program is in use.
  Rgba drawnColour() {
    // Under fixed function the rectangle is plain white; with a program in use, the fragment
    // shader decides the colour, so the pixel shows which one drew.
    drawRectangle(0, 0, test::screenWidth, test::screenHeight, 0xFFFFFF);
    return pixel(10, 10);
  }

  ShaderTable table;
  std::vector<std::string> messages;
  // Each call to the sink becomes one entry, so a report that sends a label and then a name shows
  // up as two entries.
  ShaderSink sink = [this](std::string_view text) { messages.emplace_back(text); };
};

TEST_F(ShaderTest, UniformColourOfAFragmentOnlyProgramReachesThePixels) {
  ASSERT_TRUE(table.loadShader(3, nullptr, file("colour.frag", uniformColour).c_str(), sink));
  EXPECT_NE(table.entry(3).program, 0u);
  EXPECT_EQ(table.entry(3).vertexShader, 0u);
  EXPECT_NE(table.entry(3).fragmentShader, 0u);
  // Loading alone does not put the program in use: fixed function still draws white.
  EXPECT_EQ(drawnColour(), test::white);

  table.useShader(3);
  EXPECT_EQ(table.currentShader(), 3);
  table.setUniformFloat("level", 1.0f, sink);
  table.setUniformInt("flag", 0, sink);
  EXPECT_EQ(drawnColour(), (Rgba{255, 0, 255, 255}));
  table.setUniformFloat("level", 0.0f, sink);
  table.setUniformInt("flag", 1, sink);
  EXPECT_EQ(drawnColour(), (Rgba{0, 255, 255, 255}));
  EXPECT_TRUE(messages.empty());

  table.useShader(-1);
  EXPECT_EQ(table.currentShader(), -1);
  EXPECT_EQ(drawnColour(), test::white);
}

// 0.5 times 255 is 127.5, and the driver may round either way, hence the tolerance of 1.
TEST_F(ShaderTest, VertexAttributeReachesThePixels) {
  ASSERT_TRUE(table.loadShader(0, file("a.vert", attributeVertex).c_str(), file("a.frag", attributeFragment).c_str(),
                               sink));
  table.useShader(0);
  table.setAttributeFloat("shade", 0.5f, sink);
  const Rgba colour = drawnColour();
  EXPECT_NEAR(colour[0], 128, 1);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ShaderTest, UnknownNamesAreReportedAndChangeNothing) {
  ASSERT_TRUE(table.loadShader(1, file("p.vert", passThrough).c_str(), file("c.frag", uniformColour).c_str(), sink));
  table.useShader(1);
  table.setUniformFloat("level", 1.0f, sink);
  table.setUniformInt("flag", 1, sink);
  table.setUniformFloat("nosuch", 0.0f, sink);
  table.setUniformInt("other", 0, sink);
  table.setAttributeFloat("missing", 1.0f, sink);
  // Each unknown name costs two messages, the label and then the name, in call order.
  EXPECT_EQ(messages, (std::vector<std::string>{"undefined uniform:", "nosuch", "undefined uniform:", "other",
                                                "undefined attrib:", "missing"}));
  // Level 1 and flag 1 give (255, 255, 255): the failed lookups left the two good uniforms as they
  // were.
  EXPECT_EQ(drawnColour(), (Rgba{255, 255, 255, 255}));
  // An entry without a program has no names, and GL is not asked.
  table.useShader(9);
  messages.clear();
  table.setUniformInt("flag", 1, sink);
  EXPECT_EQ(messages, (std::vector<std::string>{"undefined uniform:", "flag"}));
  // Any GL call on a zero program would have left an error here.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // No program in use: nothing happens, nothing is said.
  table.useShader(-1);
  messages.clear();
  table.setUniformFloat("nosuch", 0.0f, sink);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ShaderTest, CompileAndLinkFailuresSendTheWholeLogAndFail) {
  std::string broken = "void main() {\n";
  // 400 undeclared names give a compile log longer than 4096 characters, which shows whether the
  // log is passed on whole.
  for (int i = 0; i < 400; ++i) broken += "  undeclared" + std::to_string(i) + " = 1.0;\n";
  broken += "}\n";
  EXPECT_FALSE(table.loadShader(2, nullptr, file("broken.frag", broken).c_str(), sink));
  // One message holds the log and one names the failing stage.
  ASSERT_EQ(messages.size(), 2u);
  GLint length = 0;
  // The shader handle is still held by the entry after the failure, so the driver can be asked how
  // long its log is.
  glExtensions.glGetObjectParameterivARB(table.entry(2).fragmentShader, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
  EXPECT_GT(length, 4096);
  // The reported log length counts the terminating NUL, so the message is one character shorter.
  EXPECT_EQ(messages[0].size(), static_cast<size_t>(length - 1));
  // The error about the last line shows the end of the log was not cut off.
  EXPECT_NE(messages[0].find("undeclared399"), std::string::npos);
  EXPECT_EQ(messages[1], "fragment shader failed");

  messages.clear();
  EXPECT_FALSE(table.loadShader(2, file("bad.vert", "void main() { nonsense }").c_str(),
                                file("ok.frag", uniformColour).c_str(), sink));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "vertex shader failed");
  EXPECT_EQ(table.entry(2).fragmentShader, 0u);  // the fragment stage is not tried

  messages.clear();
  // Compiles, but main is missing at link time.
  EXPECT_FALSE(table.loadShader(2, nullptr, file("nomain.frag", "void helper() {}\n").c_str(), sink));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "link shader failed");
}

TEST_F(ShaderTest, IndexOutsideTheTableFailsWithoutTouchingIt) {
  const std::string fragment = file("c.frag", uniformColour);
  // 254 is the highest index accepted; 255 and -1 fail below without any message.
  ASSERT_TRUE(table.loadShader(254, nullptr, fragment.c_str(), sink));
  const ShaderEntry before = table.entry(254);
  EXPECT_FALSE(table.loadShader(255, nullptr, fragment.c_str(), sink));
  EXPECT_FALSE(table.loadShader(-1, nullptr, fragment.c_str(), sink));
  EXPECT_EQ(table.entry(254).program, before.program);
  EXPECT_TRUE(messages.empty());
  // An index outside the table leaves no program in use.
  table.useShader(255);
  EXPECT_EQ(table.currentShader(), -1);
}

TEST_F(ShaderTest, LoadingAgainReplacesTheEntryAndMissingFilesAreSilent) {
  const std::string fragment = file("c.frag", uniformColour);
  ASSERT_TRUE(table.loadShader(5, nullptr, fragment.c_str(), sink));
  const GLhandleARB first = table.entry(5).program;
  // A missing vertex file is left out; the fragment alone links.
  ASSERT_TRUE(table.loadShader(5, files.write("gone", {}).append(".missing").c_str(), fragment.c_str(), sink));
  EXPECT_NE(table.entry(5).program, 0u);
  // Loading again builds a new program rather than reusing the old one.
  EXPECT_NE(table.entry(5).program, first);
  // Nothing found at all loads nothing.
  EXPECT_FALSE(table.loadShader(5, "no/such.vert", "no/such.frag", sink));
  EXPECT_EQ(table.entry(5).program, 0u);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ShaderTest, SourcesComeFromMemoryFilesToo) {
  const std::string text = uniformColour;
  // The registered name is passed to the loader like any file path.
  auto block = std::make_shared<const MemoryBlock>(text.begin(), text.end());
  const std::string name = registerMemoryFile(block);
  ASSERT_TRUE(table.loadShader(6, nullptr, name.c_str(), sink));
  table.useShader(6);
  table.setUniformFloat("level", 1.0f, sink);
  table.setUniformInt("flag", 1, sink);
  // Level 1 with flag 1 matches fixed-function white, so the flag is then set to 0 to prove the
  // program is the one drawing.
  EXPECT_EQ(drawnColour(), (Rgba{255, 255, 255, 255}));
  table.setUniformInt("flag", 0, sink);
  EXPECT_EQ(drawnColour(), (Rgba{255, 0, 255, 255}));
}

TEST_F(ShaderTest, WithoutShaderSupportTheFirstLoadSaysSoOnce) {
  // The extension is hidden before the table is made, and loadGlExtensions reads the variable
  // again.
  setenv("VXL_HIDE_GL_EXTENSIONS", "GL_ARB_fragment_program", 1);
  loadGlExtensions();
  const std::string fragment = file("c.frag", uniformColour);
  ShaderTable bare;
  EXPECT_FALSE(bare.loadShader(0, nullptr, fragment.c_str(), sink));
  EXPECT_FALSE(bare.loadShader(1, nullptr, fragment.c_str(), sink));
  bare.useShader(0);
  bare.setUniformFloat("level", 1.0f, sink);
  // The extensions are restored before the checks, so later tests on the shared context see full
  // support.
  unsetenv("VXL_HIDE_GL_EXTENSIONS");
  loadGlExtensions();
  // Two failed loads, a use and a uniform call give a single message.
  EXPECT_EQ(messages, std::vector<std::string>{"No OpenGL 2.0 Shader Support"});
  EXPECT_EQ(bare.currentShader(), -1);
  EXPECT_EQ(bare.entry(0).program, 0u);
}

// The commands: names resolved like every loader's, messages on the debug
// output with a line feed each, fixed function again after a frame.
std::string debugText;
// A plain function can't capture, so the text goes into a global that the test clears first.
void captureDebug(const char* text) { debugText += text; }

TEST_F(ShaderTest, CommandsUseTheRuntimeTableAndPresentingReturnsToFixedFunction) {
  ShaderTable commands;
  // The free commands act on whichever table the runtime points to, here one local to this test.
  runtime.shaders = &commands;
  shaderDebugOutput = captureDebug;
  debugText.clear();
  ASSERT_TRUE(loadShader(7, "", file("c.frag", uniformColour).c_str()));
  useShader(7);
  setShaderUniform("level", 1.0);
  setShaderUniformInt("flag", 0);
  setShaderUniform("nosuch", 1.0);
  setShaderAttribute("nothing", 1.0);
  EXPECT_EQ(drawnColour(), (Rgba{255, 0, 255, 255}));
  // Each piece of text ends with its own line feed, so a label and its name sit on separate lines.
  EXPECT_EQ(debugText, "undefined uniform:\nnosuch\nundefined attrib:\nnothing\n");

  // Presenting a frame ends the program's use both in the table and in GL.
  presentFrame();
  EXPECT_EQ(commands.currentShader(), -1);
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(drawnColour(), test::white);

  // `commands` dies with the test, so the runtime's pointer and the debug hook are reset rather
  // than left pointing at it.
  commands.release();
  shaderDebugOutput = nullptr;
  runtime.shaders = nullptr;
}

}  // namespace
}  // namespace vxl
