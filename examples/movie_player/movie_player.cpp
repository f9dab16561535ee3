// movie_player: plays the movie named on the command line (or the sample
// movie it carries), fitted into the window; a key or a mouse button skips
// it. Then it lists what the platform-information command answers.
// Escape ends the program.

#include <string>

#include <vxl/core.h>
#include <vxl/gfx2d.h>
#include <vxl/program.h>
#include <vxl/system.h>

namespace {

void settings(vxl::ProjectSettings& s) {
  s.windowWidth = 480;
  s.windowHeight = 360;
  s.frameRate = 30;
  s.title = "movie_player";
}

// The first argument after the program's own name, without its quotes.
std::string movieArgument() {
  const std::string line(vxl::commandLineText().view());
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  auto token = [&] {
    std::string text;
    if (i < line.size() && line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') ++i;
        text += line[i];
      }
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') text += line[i++];
    }
    return text;
  };
  skipBlanks();
  token();  // the program
  skipBlanks();
  return token();
}

[[noreturn]] void run() {
  std::string file = movieArgument();
  if (file.empty()) file = "sample.mp4";
  const double result = vxl::playMovie(file.c_str());

  const char* keys[] = {"", "DEVICE", "TIME", "BATTERY", "COMPILED", "HOSTID", "LOCALE", "ID",
                        "GLEXT:glActiveTextureARB", "GLEXT:glNoSuchEntryPoint"};
  for (;;) {
    vxl::printText(vxl::TextValue("movie ") + file.c_str() + ": " +
                       (result == 0 ? "played" : "could not be played"),
                   8, 8);
    double y = 40;
    for (const char* key : keys) {
      vxl::printText(vxl::TextValue("\"") + key + "\" " + vxl::platformInfo(key), 8, y);
      y += 20;
    }
    vxl::printText("Escape ends", 8, y + 20);
    vxl::presentFrame();
  }
}

const vxl::UserFunction functions[] = {{nullptr, nullptr}};

}  // namespace

const vxl::UserProgram vxlUserProgram = {settings, run, functions};
