// Directory listings with a wildcard filter, and splitting a text into words.

#include <string>
#include <string_view>
#include <vector>

#include <vxl/files.h>
#include <vxl/values.h>

#include "files/ascii_case.h"
#include "platform/file_system.h"

namespace vxl {

namespace {

bool sameLetter(char a, char b) { return asciiLower(a) == asciiLower(b); }

double orderIgnoringCase(const TextValue& a, const TextValue& b) {
  return compareIgnoringAsciiCase(a.c_str(), b.c_str());
}

// Slots at through at+size-1 must already exist. The inclusive first-to-last range is sorted,
// ignoring ASCII case, only when it holds two or more names.
void fillSorted(ValueArray<TextValue>& array, int32_t at, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) array(at + static_cast<int32_t>(i)) = TextValue(names[i].c_str());
  if (names.size() > 1)
    sortTextRange(&array(at), &array(at + static_cast<int32_t>(names.size()) - 1), orderIgnoringCase);
}

}  // namespace

int32_t wildcardMatch(const TextValue& patternText, const TextValue& nameText) {
  std::string_view pattern(patternText.c_str()), name(nameText.c_str());
  // "*.*" matches every name, including names with no dot.
  if (pattern == "*.*") return 1;
  size_t p = 0, n = 0;
  // afterStar holds the pattern index just after the latest star, and retryFrom holds the name
  // index that star was last tried from. On a mismatch, the star swallows one more character and
  // matching starts again from there.
  size_t afterStar = std::string_view::npos, retryFrom = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      afterStar = ++p;
      retryFrom = n;
    } else if (p < pattern.size() && (pattern[p] == '?' ? name[n] != '.' : sameLetter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (afterStar != std::string_view::npos) {
      p = afterStar;
      n = ++retryFrom;
    } else {
      return 0;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size() ? 1 : 0;
}

int32_t listFiles(const TextValue& pattern, ValueArray<TextValue>& array) {
  std::vector<platform::DirectoryEntry> entries;
  platform::listDirectory(".", entries);
  std::vector<std::string> directories, files;
  for (platform::DirectoryEntry& entry : entries) {
    // Directories are listed whatever the pattern; only files are filtered.
    if (entry.isDirectory)
      directories.push_back(std::move(entry.name));
    else if (wildcardMatch(pattern, TextValue(entry.name.c_str())))
      files.push_back(std::move(entry.name));
  }
  auto directoryCount = static_cast<int32_t>(directories.size());
  auto fileCount = static_cast<int32_t>(files.size());
  dimension(array, directoryCount + fileCount, 0, 0, 0);
  fillSorted(array, 0, directories);
  fillSorted(array, directoryCount, files);
  // Directories fill the array first, then files, each group sorted on its own. The two counts are
  // packed: 3 files and 2 directories return 3 + 131072 = 131075.
  return fileCount + 65536 * directoryCount;
}

int32_t splitText(const TextValue& text, ValueArray<TextValue>& array, const TextValue& delimiters) {
  dimension(array, 0, 0, 0, 0);
  const char* at = text.c_str();
  // Leading delimiters are skipped, and the loop ends when only delimiters remain, so runs of
  // delimiters yield no empty words: "a,,b" split on "," gives "a" and "b".
  while ((at = findFirstNotOf(at, delimiters.c_str()))) {
    const char* end = findAnyOf(at, delimiters.c_str());
    size_t length = end ? static_cast<size_t>(end - at) : std::strlen(at);
    TextValue word;
    word.appendBytes(at, static_cast<uint32_t>(length));
    appendElement(array, word);
    at += length;
  }
  return array.dims[0];
}

}  // namespace vxl
