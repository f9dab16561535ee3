// Functions of external libraries declared by the user program. Each
// library is loaded once under its lower-cased name and stays loaded until
// the process exits, when the libraries are released in load order.

#include <cstdlib>
#include <string>
#include <vector>

#include <vxl/system.h>

#include "platform/libraries.h"
#include "system/debugger.h"
#include "system/external_libraries.h"

namespace vxl {

namespace {

struct ModuleTable {
  std::vector<TextValue> names;
  std::vector<void*> handles;
};

ModuleTable& modules() {
  // Never destroyed: the release at exit below may run after static
  // destructors.
  static ModuleTable* table = new ModuleTable;
  return *table;
}

void releaseModules() {
  ModuleTable& table = modules();
  for (void* handle : table.handles) platform::closeLibrary(handle);
  table.handles.clear();
  table.names.clear();
}

}  // namespace

void* bindExternal(TextValue& moduleName, const char* functionName) {
  const std::string given(moduleName.view());
  std::string lower = given;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  moduleName = lower.c_str();

  ModuleTable& table = modules();
  void* handle = nullptr;
  for (size_t i = 0; i < table.names.size(); ++i) {
    if (table.names[i].view() == moduleName.view()) {
      handle = table.handles[i];
      break;
    }
  }
  if (!handle) {
    handle = platform::openLibrary(moduleName.c_str());
    // Library file names are case-sensitive here, so a library whose file
    // name has capitals is loaded under the name as declared; the table
    // still knows it by the lower-cased name.
    if (!handle && given != lower) handle = platform::openLibrary(given.c_str());
    if (!handle) {
      sendDebuggerText("DECLARE module not found: " + lower + "\n");
      return nullptr;
    }
    if (table.handles.empty()) std::atexit(releaseModules);
    table.names.push_back(moduleName);
    table.handles.push_back(handle);
  }
  return platform::librarySymbol(handle, functionName);
}

std::vector<std::string> loadedModuleNames() {
  std::vector<std::string> names;
  for (const TextValue& name : modules().names) names.emplace_back(name.view());
  return names;
}

}  // namespace vxl
