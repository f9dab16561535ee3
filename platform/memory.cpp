#include "platform/memory.h"

#include <malloc.h>

namespace vxl::platform {

void keepFreedMemoryForReuse() {
  // Blocks up to 32 MiB come from the heap rather than fresh mappings, and
  // the heap keeps up to 64 MiB free at its top before shrinking.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace vxl::platform
