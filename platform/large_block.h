#pragma once
// Zero-filled blocks for large working arrays. Blocks of several megabytes
// are backed by huge pages where the system grants them, which spares most
// page faults and address-translation misses when an array is walked out of
// order; smaller ones come from the ordinary heap.

#include <cstddef>

namespace vxl::platform {

// Null when no memory is left.
void* allocateLargeBlock(size_t bytes);
// Takes the size the block was allocated with.
void freeLargeBlock(void* block, size_t bytes);

}  // namespace vxl::platform
