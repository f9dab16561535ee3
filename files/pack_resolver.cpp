/*
 * Turns a requested name into one that can be opened: memory-file names and readable disk files
 * pass through unchanged, and any other name is looked up by its bare name in the pack and
 * unpacked. The result is either a memory file whose block the resolver also holds, or a temporary
 * file that the resolver deletes on its next lookup or on releaseResult.
 */
#include "files/pack_resolver.h"

#include "files/ascii_case.h"
#include "files/pack_reader.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace vxl {

namespace {

// "zur" and two letters derived from the entry, in the temporary folder.
std::string temporaryPackFile(const PackEntry& entry) {
  std::string path = platform::temporaryFolder() + "zur";
  // The low byte picks the letter: a dataPosition of 300 has low byte 44, and 44 % 26 = 18 gives
  // 'S'.
  path += static_cast<char>('A' + static_cast<uint8_t>(entry.dataPosition) % 26);
  path += static_cast<char>('A' + static_cast<uint8_t>(entry.packedLength) % 26);
  return path;
}

bool writeWholeFile(const std::string& path, const MemoryBlock& bytes) {
  platform::DiskFile file;
  if (!file.createNew(path)) return false;
  // True only when every byte was written.
  return file.write(bytes.data(), static_cast<int64_t>(bytes.size())) == static_cast<int64_t>(bytes.size());
}

}  // namespace

void releaseResult(PackResolver& resolver) {
  resolver.block.reset();
  if (!resolver.tempName.empty()) platform::removeFile(resolver.tempName);
  resolver.tempName.clear();
}

void setPack(PackResolver& resolver, std::string_view packName) {
  resolver.enabled = true;
  releaseResult(resolver);
  resolver.packName = packName;
}

ResolvedFile resolveFile(PackResolver& resolver, std::string_view name, bool memoryMode) {
  releaseResult(resolver);
  ResolvedFile result;
  if (name.empty()) return result;
  result.name = name;
  if (isMemoryFileName(name)) {
    int32_t size;
    result.found = findMemoryFile(name, size) != nullptr;
    return result;
  }
  if (platform::isReadableFile(name)) {
    result.found = true;
    return result;
  }
  if (!resolver.enabled || resolver.packName.empty()) return result;

  PackReader pack;
  PackReader::Status status = pack.open(resolver.packName);
  // A file with no trailer mark switches the resolver off until setPack; a damaged pack leaves it
  // on.
  if (status == PackReader::Status::notAPack) {
    resolver.enabled = false;
    return result;
  }
  // From here on, a failed lookup returns an empty name.
  result.name.clear();
  if (status != PackReader::Status::ok) return result;

  // Only the bare name is compared, ignoring ASCII case: "Media/MATRIX.png" matches an entry
  // "matrix.png", and the first match wins.
  std::string_view wanted = bareFileName(name);
  PackEntry entry;
  bool matched = false;
  while (pack.nextEntry(entry)) {
    if (equalIgnoringAsciiCase(entry.name, wanted)) {
      matched = true;
      break;
    }
  }
  if (!matched) return result;

  auto bytes = std::make_shared<MemoryBlock>();
  // Data that does not decompress reads as an empty file.
  if (pack.unpack(entry, *bytes) == PackReader::Unpacked::damaged) return result;

  if (memoryMode) {
    resolver.block = bytes;
    result.name = registerMemoryFile(std::move(bytes));
    result.found = true;
    return result;
  }
  std::string path = temporaryPackFile(entry);
  if (!writeWholeFile(path, *bytes)) {
    // Removes whatever part of the file was created.
    platform::removeFile(path);
    return result;
  }
  resolver.tempName = path;
  result.name = path;
  result.found = true;
  return result;
}

}  // namespace vxl
