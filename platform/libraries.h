#pragma once
// Shared libraries loaded at run time.

namespace vxl::platform {

// Null when the library cannot be loaded. A name without "/" is searched
// for the way the dynamic loader searches (LD_LIBRARY_PATH, the cache, the
// system folders).
void* openLibrary(const char* name);
void* librarySymbol(void* library, const char* name);  // null when missing
void closeLibrary(void* library);

}  // namespace vxl::platform
