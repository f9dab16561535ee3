// Runs the INI parser, the line reader and the number-token reader over
// arbitrary text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/byte_stream.h"
#include "files/text_stores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxl;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Traps when any parsed key holds '=' or any value is empty.
  for (const IniSection& section : parseIni(text))
    for (const IniEntry& entry : section.entries)
      if (entry.key.find('=') != std::string::npos || entry.value.empty()) __builtin_trap();

  auto block = std::make_shared<MemoryBlock>(data, data + size);
  ByteStream stream;
  // The same bytes are also read as a memory file.
  if (stream.open(registerMemoryFile(block))) {
    std::string line;
    // Traps on any line longer than 1024 bytes.
    while (stream.readLine(line))
      if (line.size() > 1024) __builtin_trap();
    stream.seek(0);
    // Capped at 64 tokens, so the loop ends even where a token read does not move the position.
    for (int i = 0; i < 64 && stream.position() < stream.size(); ++i) stream.readNumberToken();
  }
  return 0;
}
