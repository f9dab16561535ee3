// vxlpack: builds, appends, lists and extracts packs of media files.
//
//   vxlpack create [--best] PACK FILE...       write a pack file
//   vxlpack append [--best] EXECUTABLE FILE... append a pack to an executable
//   vxlpack list PACK                          name, size and packed size of each entry
//   vxlpack extract PACK [DIRECTORY]           unpack every entry
//
// --best compresses with LZO1X-999 (smaller, slower) instead of LZO1X-1.
// Entries are named by the files' bare names; a file's directory is not kept.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/pack_reader.h"
#include "tools/pack_writer.h"

namespace {

using namespace vxl;
namespace fs = std::filesystem;

int usage() {
  std::fputs(
      "usage: vxlpack create [--best] PACK FILE...\n"
      "       vxlpack append [--best] EXECUTABLE FILE...\n"
      "       vxlpack list PACK\n"
      "       vxlpack extract PACK [DIRECTORY]\n",
      stderr);
  return 2;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool append) {
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

int build(bool append, const std::vector<std::string>& args) {
  PackCompression compression = PackCompression::fast;
  size_t first = 0;
  if (first < args.size() && args[first] == "--best") {
    compression = PackCompression::best;
    ++first;
  }
  if (args.size() < first + 1) return usage();
  const std::string& target = args[first];
  if (append && !fs::is_regular_file(target)) throw std::runtime_error(target + " does not exist");
  std::vector<PackInput> inputs;
  for (size_t i = first + 1; i < args.size(); ++i)
    inputs.push_back({fs::path(args[i]).filename().string(), readFile(args[i])});
  writeFile(target, buildPack(inputs, compression, append), append);
  return 0;
}

// Calls visit(entry, bytes) for every entry; bytes is null when the entry
// does not unpack.
template <typename Visit>
void forEachEntry(const std::string& packPath, Visit visit) {
  PackReader pack;
  PackReader::Status status = pack.open(packPath);
  if (status == PackReader::Status::notAPack) throw std::runtime_error(packPath + " holds no pack");
  if (status == PackReader::Status::damaged) throw std::runtime_error(packPath + ": the pack's directory is damaged");
  std::vector<PackEntry> entries;
  PackEntry entry;
  while (pack.nextEntry(entry)) entries.push_back(entry);
  for (const PackEntry& item : entries) {
    MemoryBlock bytes;
    bool ok = pack.unpack(item, bytes) == PackReader::Unpacked::ok;
    visit(item, ok ? &bytes : nullptr);
  }
}

int list(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage();
  forEachEntry(args[0], [](const PackEntry& entry, const MemoryBlock* bytes) {
    if (bytes)
      std::printf("%10zu %10d  %s\n", bytes->size(), entry.packedLength, entry.name.c_str());
    else
      std::printf("%10s %10d  %s\n", "damaged", entry.packedLength, entry.name.c_str());
  });
  return 0;
}

int extract(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return usage();
  fs::path directory = args.size() == 2 ? fs::path(args[1]) : fs::path(".");
  fs::create_directories(directory);
  int failures = 0;
  forEachEntry(args[0], [&](const PackEntry& entry, const MemoryBlock* bytes) {
    // A name from the pack must not lead out of the target directory.
    if (entry.name.find_first_of("/\\") != std::string::npos || entry.name == "." || entry.name == "..") {
      std::fprintf(stderr, "vxlpack: skipped the entry '%s': not a bare file name\n", entry.name.c_str());
      ++failures;
      return;
    }
    if (!bytes) {
      std::fprintf(stderr, "vxlpack: %s is damaged\n", entry.name.c_str());
      ++failures;
      return;
    }
    writeFile((directory / entry.name).string(), *bytes, false);
  });
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "create") return build(false, args);
    if (command == "append") return build(true, args);
    if (command == "list") return list(args);
    if (command == "extract") return extract(args);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vxlpack: %s\n", error.what());
    return 1;
  }
  return usage();
}
