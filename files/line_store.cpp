// The line store: one file of up to 256 numbered lines at a time, read whole
// and written back when a line command names another file or the program
// ends.

#include <array>

#include <vxl/files.h>

#include "core/errors.h"
#include "files/byte_stream.h"
#include "files/pack_resolver.h"
#include "files/text_stores.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

constexpr int32_t kLineSlots = 256;
constexpr size_t kLineSlotBytes = 1024;  // a line plus its terminator
constexpr int kBadLineNumber = 7;

struct LineStore {
  std::string fileName;
  std::array<std::string, kLineSlots> lines;
  int32_t lastLine = 0;
  bool dirty = false;
  bool unreadable = true;  // the file could not be read and nothing was put since
};

LineStore store;

void writeLinesBack() {
  if (store.fileName.empty() || !store.dirty || isMemoryFileName(store.fileName)) return;
  store.dirty = false;
  std::string text;
  for (int32_t i = 0; i <= store.lastLine; ++i) text += store.lines[i] + "\r\n";
  platform::DiskFile file;
  if (file.createNew(store.fileName)) file.write(text.data(), static_cast<int64_t>(text.size()));
}

void switchLineFile(std::string_view name) {
  setErrorCode(0);
  if (name == store.fileName) return;
  writeLinesBack();
  store = LineStore();
  store.fileName = name;
  ResolvedFile resolved = resolveMediaFile(name);
  ByteStream stream;
  if (!resolved || !stream.open(resolved.name)) return;
  store.unreadable = false;
  std::string line;
  for (int32_t i = 0; i < kLineSlots && stream.readLine(line); ++i) {
    store.lines[i] = line.substr(0, kLineSlotBytes - 1);
    store.lastLine = i;
  }
}

bool validLineNumber(int32_t n) { return n >= 0 && n < kLineSlots; }

}  // namespace

TextValue getFileLine(const TextValue& file, double lineNumber) {
  int32_t n = integerArgument(lineNumber);
  switchLineFile(file.view());
  if (!validLineNumber(n)) {
    setErrorCode(kBadLineNumber);
    return TextValue("NO_DATA");
  }
  if (store.unreadable) return TextValue("NO_FILE");
  // A slot holds text up to its first NUL byte.
  TextValue line(store.lines[n].c_str());
  line.trimTrailingControls();
  return line.empty() ? TextValue("NO_DATA") : line;
}

void getFileLineAsNumber(const TextValue& file, double lineNumber, double& variable) {
  variable = textToNumber(getFileLine(file, lineNumber));
}

void getFileLineAsInteger(const TextValue& file, double lineNumber, double& variable) {
  variable = textToInteger(getFileLine(file, lineNumber));
}

int32_t putFileLine(const TextValue& file, double lineNumber, const TextValue& text) {
  int32_t n = integerArgument(lineNumber);
  if (!validLineNumber(n)) {
    setErrorCode(kBadLineNumber);
    return kBadLineNumber;
  }
  switchLineFile(file.view());
  std::string_view bytes(text.c_str());
  store.lines[n] = bytes.substr(0, kLineSlotBytes - 1);
  store.lastLine = std::max(store.lastLine, n);
  store.dirty = true;
  store.unreadable = false;
  return 0;
}

int32_t putFileLineNumber(const TextValue& file, double lineNumber, double number) {
  return putFileLine(file, lineNumber, numberText(number));
}

void writeBackLineStore() { writeLinesBack(); }

void writeBackTextStores() {
  writeBackIniStore();
  writeBackLineStore();
}

}  // namespace vxl
