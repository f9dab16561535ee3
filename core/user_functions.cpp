/*
 * Finds a user-supplied function by exact, case-sensitive name.
 */
#include <cstring>

#include <vxl/program.h>

#include "core/runtime_state.h"

namespace vxl {

UserFunctionPointer lookupUserFunction(const char* name) {
  if (!name || !runtime.userFunctions) return nullptr;
  // The table ends at the first entry whose function is null; entries with a null name are passed
  // over.
  for (const UserFunction* entry = runtime.userFunctions; entry->function; ++entry)
    if (entry->name && std::strcmp(entry->name, name) == 0) return entry->function;
  return nullptr;
}

}  // namespace vxl
