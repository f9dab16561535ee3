/*
 * Wraps dlopen, resolving symbols at load and keeping them out of the global namespace; a null or
 * empty name gives null without calling the loader.
 */
#include "platform/libraries.h"

#include <dlfcn.h>

namespace vxl::platform {

void* openLibrary(const char* name) { return name && *name ? dlopen(name, RTLD_NOW | RTLD_LOCAL) : nullptr; }

void* librarySymbol(void* library, const char* name) {
  if (!library || !name) return nullptr;
  return dlsym(library, name);
}

void closeLibrary(void* library) {
  if (library) dlclose(library);
}

}  // namespace vxl::platform
