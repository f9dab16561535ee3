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

}  // namespace vxl
