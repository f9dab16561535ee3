#pragma once
// How the C library hands freed memory back to the system.

namespace vxl::platform {

// Keeps freed memory in the process for reuse instead of returning it to the
// system at once. The software GL driver allocates and frees some hundred
// kilobytes every frame; returned and taken back each time, those pages are
// faulted in and cleared again every frame.
void keepFreedMemoryForReuse();

}  // namespace vxl::platform
