// The runtime's two resolvers: created by start-up, released by shutdown.

#include <algorithm>

#include "core/runtime_state.h"
#include "files/pack_resolver.h"

namespace vxl {

void setPack(std::string_view memoryPackName, std::string_view filePackName) {
  if (runtime.memoryResolver) setPack(*runtime.memoryResolver, memoryPackName);
  if (runtime.fileResolver) setPack(*runtime.fileResolver, filePackName);
}

void createPackResolvers(std::string_view executablePath) {
  // Destroying first releases any earlier resolvers and their results before new ones replace
  // them.
  destroyPackResolvers();
  std::string packName(executablePath);
  // Turns "C:\run\app.exe" into "C:/run/app.exe".
  std::replace(packName.begin(), packName.end(), '\\', '/');
  runtime.memoryResolver = new PackResolver;
  runtime.fileResolver = new PackResolver;
  setPack(packName, packName);
}

void destroyPackResolvers() {
  // Takes each pointer's address so it can be nulled after delete; a resolver that was never
  // created is skipped.
  for (PackResolver** resolver : {&runtime.memoryResolver, &runtime.fileResolver}) {
    if (!*resolver) continue;
    releaseResult(**resolver);
    delete *resolver;
    *resolver = nullptr;
  }
}

ResolvedFile resolveMediaFile(std::string_view name) {
  if (runtime.memoryResolver) return resolveFile(*runtime.memoryResolver, name, true);
  PackResolver noPack;
  // Disabled, the temporary resolver never opens a pack, so only memory files and readable disk
  // files are found.
  noPack.enabled = false;
  return resolveFile(noPack, name, true);
}

}  // namespace vxl
