// The INI store: one INI file at a time, read whole, changed in memory and
// written back when another one is opened or the program ends.

#include <vxl/files.h>

#include "core/errors.h"
#include "files/ascii_case.h"
#include "files/byte_stream.h"
#include "files/pack_resolver.h"
#include "files/text_stores.h"

namespace vxl {

namespace {

// The store holds the name of the open file, its sections in file order, and whether a put
// happened since it was read or written.
struct IniStore {
  std::string name;
  std::vector<IniSection> sections;
  bool dirty = false;
};

// One store serves every INI command. Opening another file writes this one back and then replaces
// it.
IniStore ini;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t skipBlanks(std::string_view line, size_t at) {
  while (at < line.size() && isBlank(line[at])) ++at;
  return at;
}

// A word stops at a blank or '=', so both "key=value" and "key = value" give the key "key".
size_t wordEnd(std::string_view line, size_t at) {
  while (at < line.size() && !isBlank(line[at]) && line[at] != '=') ++at;
  return at;
}

IniSection* findSection(std::string_view name) {
  for (IniSection& section : ini.sections)
    if (compareIgnoringAsciiCase(section.name, name) == 0) return &section;
  return nullptr;
}

void writeIniBack() {
  // Only a changed disk file is written back. The dirty flag is cleared first, so a failed create
  // is not retried at the next write-back.
  if (!ini.dirty || ini.name.empty() || isMemoryFileName(ini.name)) return;
  ini.dirty = false;
  std::string text;
  for (const IniSection& section : ini.sections) {
    // The file is rewritten from the store alone, as "[name]" and "key=value" lines ending in CR
    // LF. Comments and blank lines of the old file are not kept.
    text += "[" + section.name + "]\r\n";
    for (const IniEntry& entry : section.entries) text += entry.key + "=" + entry.value + "\r\n";
  }
  platform::DiskFile file;
  if (file.createNew(ini.name)) file.write(text.data(), static_cast<int64_t>(text.size()));
}

std::string readWholeFile(std::string_view name) {
  std::string text;
  ResolvedFile resolved = resolveMediaFile(name);
  ByteStream stream;
  // A name that cannot be resolved or opened gives empty text, which parses to no sections.
  if (!resolved || !stream.open(resolved.name)) return text;
  text.resize(static_cast<size_t>(stream.size()));
  int32_t got = stream.readUpTo(text.data(), stream.size());
  // A failed read returns -1, and clamping that to 0 leaves empty text.
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

}  // namespace

std::vector<IniSection> parseIni(std::string_view text) {
  std::vector<IniSection> sections;
  IniSection current;
  auto storeCurrent = [&] {
    // A section with no entries is dropped. Entries before the first header form a section with an
    // empty name.
    if (!current.entries.empty()) sections.push_back(std::move(current));
    current = IniSection();
  };
  while (!text.empty()) {
    size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    // A last line with no line feed is still parsed, and a carriage return at a line's end counts
    // as a blank.
    text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);

    size_t at = skipBlanks(line, 0);
    if (at == line.size() || line[at] == ';') continue;
    if (line[at] == '[') {
      storeCurrent();
      size_t start = skipBlanks(line, at + 1);
      // The name is the first word after '[': "[Video]" gives "Video" once the bracket is cut, "[
      // Video ]" gives "Video", and "[My Section]" gives "My".
      std::string_view name = line.substr(start, wordEnd(line, start) - start);
      if (!name.empty() && name.back() == ']') name.remove_suffix(1);
      current.name = name;
      continue;
    }
    size_t keyEnd = wordEnd(line, at);
    size_t equals = skipBlanks(line, keyEnd);
    if (equals == line.size() || line[equals] != '=') continue;
    std::string_view value = line.substr(skipBlanks(line, equals + 1));
    // Trailing control bytes go; bytes above 127 are letters and stay.
    while (!value.empty() && static_cast<unsigned char>(value.back()) <= 31) value.remove_suffix(1);
    // An empty value is not stored, so "key=" leaves no entry and the key reads as "NO_DATA".
    if (value.empty()) continue;
    // Duplicate keys are all kept; lookups match case-insensitively and take the first one.
    current.entries.push_back({std::string(line.substr(at, keyEnd - at)), std::string(value)});
  }
  storeCurrent();
  return sections;
}

void openIniFile(const TextValue& name) {
  writeIniBack();
  ini = IniStore();
  ini.name = name.view();
  if (!ini.name.empty()) ini.sections = parseIni(readWholeFile(ini.name));
}

TextValue getIniValue(const TextValue& section, const TextValue& key) {
  if (const IniSection* found = findSection(section.view()))
    for (const IniEntry& entry : found->entries)
      if (compareIgnoringAsciiCase(entry.key, key.view()) == 0) return TextValue(entry.value.c_str());
  return TextValue("NO_DATA");
}

void putIniValue(const TextValue& section, const TextValue& key, const TextValue& value) {
  // A put with an empty key changes nothing, not even the dirty flag.
  if (key.empty()) return;
  IniSection* target = findSection(section.view());
  // A missing section is added at the end. A matching key keeps its stored spelling and only its
  // value changes.
  if (!target) target = &ini.sections.emplace_back(IniSection{std::string(section.view()), {}});
  IniEntry* entry = nullptr;
  for (IniEntry& candidate : target->entries)
    if (compareIgnoringAsciiCase(candidate.key, key.view()) == 0) {
      entry = &candidate;
      break;
    }
  if (!entry) entry = &target->entries.emplace_back(IniEntry{std::string(key.view()), {}});
  entry->value = value.view();
  ini.dirty = true;
}

void writeBackIniStore() { writeIniBack(); }

}  // namespace vxl
