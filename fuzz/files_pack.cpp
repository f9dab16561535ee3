// Runs the pack lookup over arbitrary bytes taken as a pack in memory: every
// directory entry is unpacked, and a name is resolved the way loaders do.

#include <cstddef>
#include <cstdint>

#include "files/pack_reader.h"
#include "files/pack_resolver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxl;
  auto block = std::make_shared<MemoryBlock>(data, data + size);
  std::string packName = registerMemoryFile(block);

  PackReader pack;
  if (pack.open(packName) == PackReader::Status::ok) {
    PackEntry entry;
    std::vector<PackEntry> entries;
    while (entries.size() < 64 && pack.nextEntry(entry)) entries.push_back(entry);
    for (const PackEntry& item : entries) {
      MemoryBlock bytes;
      pack.unpack(item, bytes);
    }
  }

  PackResolver resolver;
  setPack(resolver, packName);
  for (const char* name : {"a.txt", "Media/MATRIX.png"}) {
    ResolvedFile file = resolveFile(resolver, name, true);
    ByteStream stream;
    if (file && stream.open(file.name)) {
      std::string line;
      while (stream.readLine(line)) {
      }
    }
  }
  return 0;
}
