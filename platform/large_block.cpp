/*
 * Splits allocation by size. Blocks under 4 MiB come zero-filled from calloc, and larger ones from
 * a private anonymous mapping, which the kernel zero-fills, advised to use huge pages.
 * freeLargeBlock needs the same size to choose the matching release.
 */
#include "platform/large_block.h"

#include <sys/mman.h>

#include <cstdlib>

namespace vxl::platform {

namespace {

constexpr size_t hugePageThreshold = size_t{4} << 20;

}  // namespace

void* allocateLargeBlock(size_t bytes) {
  if (bytes < hugePageThreshold) return std::calloc(bytes ? bytes : 1, 1);
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  madvise(block, bytes, MADV_HUGEPAGE);  // a hint: without huge pages the block still works
  return block;
}

void freeLargeBlock(void* block, size_t bytes) {
  if (!block) return;
  if (bytes < hugePageThreshold)
    std::free(block);
  else
    munmap(block, bytes);
}

}  // namespace vxl::platform
