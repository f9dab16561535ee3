#pragma once
// The INI store and the line store behind the INI and line-file commands.

#include <string>
#include <string_view>
#include <vector>

namespace vxl {

struct IniEntry {
  std::string key;
  std::string value;
};
struct IniSection {
  std::string name;
  std::vector<IniEntry> entries;
};

// Sections and entries of an INI text, in file order.
std::vector<IniSection> parseIni(std::string_view text);

// Shutdown: writes a changed INI file and a changed line file back to disk.
void writeBackTextStores();
void writeBackIniStore();
void writeBackLineStore();

// Case-insensitive ASCII comparison (negative, 0, positive), as file names
// and INI keys are compared.
int compareIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace vxl
