#include "files/memory_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace vxl {

namespace {

struct BlockTable {
  std::mutex lock;
  std::unordered_map<uint32_t, std::weak_ptr<const MemoryBlock>> blocks;
  uint32_t nextKey = 0x1000;
};

BlockTable& blockTable() {
  // The table is a function-local static, built on first use.
  static BlockTable table;
  return table;
}

// strtol over a bounded copy, so a name without a terminator or a short name
// is never read past its end.
uint32_t hexField(std::string_view name, size_t offset) {
  // An offset past the end reads as 0. Registration never hands out key 0, so a name too short to
  // hold a key finds no block.
  if (offset >= name.size()) return 0;
  std::string field(name.substr(offset));
  // strtol skips the blanks that %8x padding leaves and stops at the '.', so "     400.    1001"
  // gives a size field of 0x400.
  return static_cast<uint32_t>(std::strtol(field.c_str(), nullptr, 16));
}

}  // namespace

bool isMemoryFileName(std::string_view name) {
  return name.size() >= 6 && std::memcmp(name.data(), "mem://", 6) == 0;
}

bool parseMemoryFileName(std::string_view name, uint32_t& size, uint32_t& key) {
  if (!isMemoryFileName(name)) return false;
  size = hexField(name, 6);
  key = hexField(name, 15);
  return true;
}

std::string registerMemoryFile(SharedBlock block) {
  BlockTable& table = blockTable();
  uint32_t key;
  {
    std::lock_guard guard(table.lock);
    std::erase_if(table.blocks, [](const auto& entry) { return entry.second.expired(); });
    do {
      // Keys count upward from the table's counter, skipping 0 and any key still in the table.
      key = table.nextKey++;
    } while (key == 0 || table.blocks.contains(key));
    table.blocks[key] = block;
  }
  char name[32];
  std::snprintf(name, sizeof name, "mem://%8x.%8x", static_cast<unsigned>(block ? block->size() : 0),
                static_cast<unsigned>(key));
  return name;
}

SharedBlock findMemoryFile(std::string_view name, int32_t& size) {
  uint32_t claimedSize, key;
  size = 0;
  if (!parseMemoryFileName(name, claimedSize, key)) return nullptr;
  SharedBlock block;
  {
    BlockTable& table = blockTable();
    std::lock_guard guard(table.lock);
    auto found = table.blocks.find(key);
    if (found != table.blocks.end()) block = found->second.lock();
  }
  // The size in the name may be smaller than the block, and then only that many bytes are
  // reported: a 100-byte block named with size 40 (hexadecimal) gives 64, and one named with 80
  // gives null.
  if (!block || claimedSize > block->size() || claimedSize > INT32_MAX) return nullptr;
  size = static_cast<int32_t>(claimedSize);
  return block;
}

}  // namespace vxl
