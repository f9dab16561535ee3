// Whole-file commands: size, existence, copy, delete, directories.

#include <algorithm>

#include <vxl/files.h>

#include "core/errors.h"
#include "files/byte_stream.h"
#include "files/pack_resolver.h"
#include "platform/file_system.h"

namespace vxl {

namespace {

// Error 3 is set when a name cannot be opened or copied, or cannot become the working directory.
constexpr int kNoSuchFile = 3;

}  // namespace

int32_t fileSize(const TextValue& name) {
  setErrorCode(0);
  ByteStream file;
  // ByteStream opens memory files as well as existing disk files, so both kinds report a size. A
  // name that opens neither returns 0 with error 3.
  if (!file.open(name.view())) {
    setErrorCode(kNoSuchFile);
    return 0;
  }
  return file.size();
}

int32_t fileExists(const TextValue& name) {
  if (isMemoryFileName(name.view())) {
    int32_t size;
    // A memory file exists only while some holder keeps its block alive; the size output is needed
    // by the call but is not used here.
    return findMemoryFile(name.view(), size) ? 1 : 0;
  }
  return platform::isReadableFile(name.view()) ? 1 : 0;
}

int32_t directoryExists(const TextValue& name) { return platform::isDirectory(name.view()) ? 1 : 0; }

void copyFile(const TextValue& source, const TextValue& destination) {
  setErrorCode(0);
  ByteStream from;
  platform::DiskFile to;
  // A memory-file source can be copied to disk, but a memory-file destination is refused.
  if (!from.open(source.view()) || isMemoryFileName(destination.view()) || !to.createNew(destination.view())) {
    setErrorCode(kNoSuchFile);
    return;
  }
  char block[4096];
  for (int32_t left = from.size(); left > 0;) {
    // The copy runs in 4096-byte blocks, and each must be read and written whole: 10000 bytes copy
    // as 4096, 4096 and 1808.
    int32_t n = std::min<int32_t>(left, sizeof block);
    if (from.readUpTo(block, n) != n || to.write(block, n) != n) {
      // A partial copy would pass for the whole file: leave none.
      to.close();
      platform::removeFile(destination.view());
      setErrorCode(kNoSuchFile);
      return;
    }
    left -= n;
  }
}

int32_t deleteFile(const TextValue& name) { return platform::removeFile(name.view()) ? 1 : 0; }

int32_t createDirectory(const TextValue& name) { return platform::makeDirectory(name.view()) ? 1 : 0; }

TextValue currentDirectory() { return TextValue(platform::workingDirectory().c_str()); }

int32_t setCurrentDirectory(const TextValue& name) {
  setErrorCode(0);
  if (platform::changeWorkingDirectory(name.view())) return 1;
  setErrorCode(kNoSuchFile);
  return 0;
}

int32_t toForwardSlashes(TextValue& path) {
  // Backslashes are replaced in place, and the returned value is the unchanged length.
  for (uint32_t i = 0; i < path.length; ++i)
    if (path.buffer[i] == '\\') path.buffer[i] = '/';
  return static_cast<int32_t>(path.length);
}

void setPackFiles(const TextValue& memoryPack, const TextValue& filePack) {
  setPack(memoryPack.view(), filePack.view());
}

}  // namespace vxl
