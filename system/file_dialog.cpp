/*
 * Shows the platform's open or save dialog for the user program. The filter text is split into
 * description and pattern lists, and the window is hidden while the dialog runs. Afterward the
 * working directory is set back to what it was before, and the window returns in its windowed or
 * fullscreen mode. The chosen path comes back with forward slashes.
 */
#include "system/file_dialog.h"

#include <string>
#include <vector>

#include <vxl/core.h>
#include <vxl/system.h>

#include "core/renderer.h"
#include "core/runtime_state.h"
#include "platform/file_dialog.h"
#include "platform/file_system.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

// Set by setFileDialogTimeout and handed to every dialog.
int dialogTimeoutSeconds = kDefaultFileDialogTimeoutSeconds;

// "Pictures|*.png;*.bmp|All|*.*|": description and pattern pairs. A pair
// without its pattern is dropped; "*.*" means every file.
std::vector<platform::FileFilter> parseFilter(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < text.size()) {
    size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) bar = text.size();
    parts.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<platform::FileFilter> filters;
  // Parts go in pairs; an odd last part is dropped. Example: "Pictures|*.png;*.bmp|All|*.*|"
  // splits into four parts, because the trailing bar adds no empty part, giving two pairs.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    platform::FileFilter filter{parts[i], {}};
    std::string_view patterns = parts[i + 1];
    size_t from = 0;
    // "<=" also takes the pattern after the last semicolon. An empty pattern list runs once and
    // yields nothing.
    while (from <= patterns.size()) {
      size_t semicolon = patterns.find(';', from);
      if (semicolon == std::string_view::npos) semicolon = patterns.size();
      std::string pattern(patterns.substr(from, semicolon - from));
      while (!pattern.empty() && pattern.front() == ' ') pattern.erase(pattern.begin());
      while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
      if (pattern == "*.*") pattern = "*";
      // Empty entries, such as those from ";;" or blanks, are skipped.
      if (!pattern.empty()) filter.patterns.push_back(pattern);
      from = semicolon + 1;
    }
    if (filter.patterns.empty()) continue;
    // A pair with no description is labelled with its first pattern.
    if (filter.description.empty()) filter.description = filter.patterns.front();
    filters.push_back(filter);
  }
  return filters;
}

}  // namespace

void setFileDialogTimeout(int seconds) { dialogTimeoutSeconds = seconds; }

TextValue fileDialog(double open, const TextValue& filter) {
  const std::vector<platform::FileFilter> filters = parseFilter(filter.view());
  const std::string folder = platform::workingDirectory();

  OpenGLDodureda* renderer = runtime.renderer;
  if (renderer) renderer->hideWindow();
  std::string path = platform::runFileDialog(integerArgument(open) != 0, filters, folder, dialogTimeoutSeconds);
  platform::changeWorkingDirectory(folder);
  if (renderer) {
    // Fullscreen goes back through setScreen at the stored window size; otherwise only the
    // windowed state is restored.
    if (runtime.settings.fullscreen)
      setScreen(runtime.settings.windowWidth, runtime.settings.windowHeight, 1);
    else
      renderer->setWindowed();
  }

  // An empty path from the dialog is reported as the text NO_FILE.
  if (path.empty()) return "NO_FILE";
  for (char& c : path)
    if (c == '\\') c = '/';
  return path.c_str();
}

}  // namespace vxl
