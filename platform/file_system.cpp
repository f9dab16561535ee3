/*
 * POSIX calls for files and directories are wrapped here, and every name passes through hostPath
 * first. hostPath turns backslashes into slashes and, when the path is missing, resolves each
 * component case-insensitively against the real directory listing. DiskFile owns one descriptor
 * that is moved, never copied. Its read and write loops retry after signals and short transfers.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vxl::platform {

namespace {

// lstat is used, so a dangling symbolic link still counts as existing.
bool pathExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` whose name equals `component` ignoring ASCII case,
// or empty. The first match in the host's listing order wins.
std::string findIgnoringCase(const std::string& directory, const std::string& component) {
  // An empty directory means the path is relative and at its start, so the working directory is
  // searched.
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return {};
  std::string match;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
      match = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return match;
}

// Reading continues until count bytes have arrived or the file ends. An error after some bytes
// reports those bytes, and an error before any gives -1.
int64_t retryRead(int descriptor, char* destination, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    ssize_t got = ::read(descriptor, destination + done, static_cast<size_t>(count - done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return done > 0 ? done : -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

int64_t retryWrite(int descriptor, const char* source, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    ssize_t put = ::write(descriptor, source + done, static_cast<size_t>(count - done));
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so the loop cannot spin without progress.
    if (put <= 0) return done > 0 ? done : -1;
    done += put;
  }
  return done;
}

}  // namespace

std::string hostPath(std::string_view name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  // The exact path is tried first, so the case lookup happens only when the given spelling is
  // missing.
  if (path.empty() || pathExists(path)) return path;

  // Rebuild the path one component at a time, taking the existing spelling of
  // each component; the first component that exists in no spelling ends the
  // search and the rest is kept as given.
  std::string built = path[0] == '/' ? "/" : "";
  size_t start = built.size();
  // Take "DATA/Save.BIN" when only "data/save.bin" exists. "DATA" matches "data" and built becomes
  // "data/"; then "Save.BIN" matches "save.bin", and the result is "data/save.bin".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    bool last = end == path.size();
    // Empty components from doubled slashes, "." and ".." are kept as written, without a lookup.
    if (!component.empty() && component != "." && component != ".." &&
        !pathExists(built + component)) {
      std::string spelled = findIgnoringCase(built, component);
      // When no entry matches, the remainder from this component on is appended unchanged, so the
      // caller gets a path that does not exist.
      if (spelled.empty()) return built + path.substr(start);
      component = spelled;
    }
    built += component;
    if (last) break;
    built += '/';
    start = end + 1;
  }
  return built;
}

DiskFile& DiskFile::operator=(DiskFile&& other) noexcept {
  // A self-move would close the descriptor it is about to keep, so it is skipped.
  if (this != &other) {
    close();
    descriptor_ = other.descriptor_;
    other.descriptor_ = -1;
  }
  return *this;
}

bool DiskFile::openForReading(std::string_view name) {
  close();
  int descriptor = ::open(hostPath(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info;
  // Directories and other non-regular files are refused even when open succeeded.
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  return true;
}

bool DiskFile::createNew(std::string_view name) {
  close();
  std::string path = hostPath(name);
  ::unlink(path.c_str());
  descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor_ < 0 && errno == EEXIST) {
    // Not deletable (a folder that forbids it) but perhaps writable: empty
    // the file itself, never through a link.
    descriptor_ = ::open(path.c_str(), O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    struct stat info;
    // The fallback file must be a regular file; otherwise it is closed and the call fails.
    if (descriptor_ >= 0 && (::fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode))) close();
  }
  return descriptor_ >= 0;
}

bool DiskFile::openForAppending(std::string_view name) {
  close();
  std::string path = hostPath(name);
  int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  struct stat info;
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      ::lseek(descriptor, 0, SEEK_END) < 0) {
    ::close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  return true;
}

void DiskFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

int64_t DiskFile::size() const {
  struct stat info;
  if (descriptor_ < 0 || ::fstat(descriptor_, &info) != 0) return -1;
  return info.st_size;
}

int64_t DiskFile::read(void* destination, int64_t count) {
  if (descriptor_ < 0 || count < 0) return -1;
  return retryRead(descriptor_, static_cast<char*>(destination), count);
}

int64_t DiskFile::write(const void* source, int64_t count) {
  if (descriptor_ < 0 || count < 0) return -1;
  return retryWrite(descriptor_, static_cast<const char*>(source), count);
}

int64_t DiskFile::seek(int64_t distance, Origin origin) {
  if (descriptor_ < 0) return -1;
  int whence = origin == Origin::start ? SEEK_SET : origin == Origin::current ? SEEK_CUR : SEEK_END;
  return ::lseek(descriptor_, distance, whence);
}

bool isReadableFile(std::string_view name) {
  std::string path = hostPath(name);
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

bool isDirectory(std::string_view name) {
  struct stat info;
  return ::stat(hostPath(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool removeFile(std::string_view name) {
  if (name.empty()) return false;
  std::string path = hostPath(name);
  struct stat info;
  // lstat means a link is removed itself, never its target. Directories are refused because unlink
  // does not remove them.
  if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool makeDirectory(std::string_view name) {
  if (name.empty()) return false;
  return ::mkdir(hostPath(name).c_str(), 0777) == 0;
}

std::string workingDirectory() {
  std::string path(1024, '\0');
  // getcwd fails with ERANGE when the buffer is too small, so the buffer doubles, 1024 then 2048
  // and so on, until the path fits. Any other error gives "/".
  while (!::getcwd(path.data(), path.size())) {
    if (errno != ERANGE) return "/";
    path.resize(path.size() * 2);
  }
  // The buffer was zero-filled, so the first NUL marks the end of the path.
  path.resize(path.find('\0'));
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool changeWorkingDirectory(std::string_view name) {
  if (name.empty()) return false;
  return ::chdir(hostPath(name).c_str()) == 0;
}

bool listDirectory(std::string_view name, std::vector<DirectoryEntry>& entries) {
  // An empty name lists the working directory.
  std::string path = name.empty() ? std::string(".") : hostPath(name);
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  if (path.back() != '/') path += '/';
  while (dirent* entry = ::readdir(dir)) {
    DirectoryEntry item;
    item.name = entry->d_name;
    if (entry->d_type == DT_DIR) {
      item.isDirectory = true;
    } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat info;
      item.isDirectory = ::stat((path + item.name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    entries.push_back(std::move(item));
  }
  ::closedir(dir);
  return true;
}

}  // namespace vxl::platform
