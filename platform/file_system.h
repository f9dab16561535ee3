#pragma once
// Disk files, directories and the current directory on the host system.
//
// Names from user programs and media use "\" or "/" between components and
// were written for a file system that ignores letter case. hostPath() turns
// such a name into a host path: "\" becomes "/", and when the name does not
// exist as given it is looked up ignoring ASCII case, one component at a
// time. Every function here that takes a name applies hostPath() itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vxl::platform {

std::string hostPath(std::string_view name);

// An open disk file (a POSIX descriptor). Move-only; closes itself.
class DiskFile {
 public:
  enum class Origin { start, current, end };

  DiskFile() = default;
  ~DiskFile() { close(); }
  DiskFile(DiskFile&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
  DiskFile& operator=(DiskFile&& other) noexcept;
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  // An existing regular file, for reading.
  bool openForReading(std::string_view name);
  // Deletes any file of that name, then creates it empty for reading and
  // writing. Refuses to follow a link planted at the name in the meantime.
  bool createNew(std::string_view name);
  // For writing, created when missing, positioned at its end.
  bool openForAppending(std::string_view name);

  bool isOpen() const { return descriptor_ >= 0; }
  void close();

  int64_t size() const;  // -1 when closed
  // Bytes transferred (fewer at the end of the file or on error), -1 when
  // nothing could be done at all.
  int64_t read(void* destination, int64_t count);
  int64_t write(const void* source, int64_t count);
  // The new offset from the start, or -1.
  int64_t seek(int64_t distance, Origin origin);

 private:
  int descriptor_ = -1;
};

bool isReadableFile(std::string_view name);  // a regular file that can be read
bool isDirectory(std::string_view name);
bool removeFile(std::string_view name);
bool makeDirectory(std::string_view name);  // one level

// The process's current directory with "/" separators, ending in "/".
std::string workingDirectory();
bool changeWorkingDirectory(std::string_view name);

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
};
// Every entry of the directory, "." and ".." included, in the host's order.
bool listDirectory(std::string_view name, std::vector<DirectoryEntry>& entries);

}  // namespace vxl::platform
