/*
 * Gathers facts about the machine and the process from files under /etc, /var/lib, /proc and
 * sysfs, from environment variables, from SDL and from the dynamic linker. Each function stands
 * alone. The shared helper readFirstLine returns an empty string on any failure, so callers treat
 * empty as absent. glEntryPointExists checks for a current GL context itself and returns false
 * without one.
 */
#include "platform/system_info.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vxl::platform {

namespace {

// Gives the first line with trailing carriage returns, spaces and tabs removed; an unopenable or
// empty file gives an empty string.
std::string readFirstLine(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  return line;
}

}  // namespace

uint32_t hashIdentity(const std::string& text) {
  // FNV-1a, 64 bits: stable across builds and compilers, unlike std::hash.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return static_cast<uint32_t>(hash);
}

bool machineSerial(uint32_t& serial) {
  std::string id = readFirstLine("/etc/machine-id");
  if (id.empty()) id = readFirstLine("/var/lib/dbus/machine-id");
  if (!id.empty()) {
    serial = hashIdentity(id);
    return true;
  }
  // Reached only when neither machine-id file gives text; a failing statvfs is the only way this
  // returns false.
  struct statvfs info;
  if (statvfs("/", &info) != 0) return false;
  serial = hashIdentity(std::to_string(static_cast<unsigned long long>(info.f_fsid)));
  return true;
}

int batteryPercent(const std::string& powerSupplyFolder) {
  std::error_code error;
  // The error_code overload does not throw: a missing or unreadable folder leaves the loop empty
  // and the result 255.
  for (const auto& entry : std::filesystem::directory_iterator(powerSupplyFolder, error)) {
    if (readFirstLine(entry.path() / "type") != "Battery") continue;
    // A present file reading 0 skips the supply; a missing present file reads as empty and does
    // not skip it.
    if (readFirstLine(entry.path() / "present") == "0") continue;
    std::string capacity = readFirstLine(entry.path() / "capacity");
    if (capacity.empty()) continue;
    char* end = nullptr;
    long percent = std::strtol(capacity.c_str(), &end, 10);
    // Text with no digits, trailing characters or a value outside 0..100 is rejected, e.g. "85%"
    // or "101", and the next supply is tried.
    if (end == capacity.c_str() || *end != '\0' || percent < 0 || percent > 100) continue;
    return static_cast<int>(percent);
  }
  return 255;
}

std::string userLanguageSetting() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

bool debuggerAttached() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // rfind at position 0 is a prefix test; substr(10) drops the ten characters of "TracerPid:". A
    // zero pid, or no such line, gives false.
    if (line.rfind("TracerPid:", 0) != 0) continue;
    std::istringstream fields(line.substr(10));
    long pid = 0;
    fields >> pid;
    return pid != 0;
  }
  return false;
}

void writeDebuggerMessage(const std::string& message) {
  std::string line = message;
  if (line.empty() || line.back() != '\n') line += '\n';
  // Text still in stdio's buffer goes out first, so it precedes this raw write.
  std::fflush(stderr);
  // One write keeps the line whole beside other writers of standard error.
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = write(STDERR_FILENO, p, left);
    // A failed or zero-length write ends the loop; the rest of the line is dropped.
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

bool glEntryPointExists(const char* name) {
  if (!name || !*name || !SDL_GL_GetCurrentContext()) return false;
  // The GL binding hands out a dispatch stub for any name starting with
  // "gl", so a pointer alone proves nothing; the GL library's own table of
  // entry points tells real names from made-up ones.
  if (!SDL_GL_GetProcAddress(name)) return false;
  // RTLD_DEFAULT searches the global symbol scope, so the name must be exported by a library
  // loaded into the process.
  return dlsym(RTLD_DEFAULT, name) != nullptr;
}

}  // namespace vxl::platform
