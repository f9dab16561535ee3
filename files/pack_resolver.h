#pragma once
// File resolution: turns a name given by a user program into something a
// loader can open. A file that exists on disk is used as it is; otherwise the
// name is looked up in the pack (normally appended to the executable) and the
// entry is unpacked into a memory file ("mem://" name) or a temporary file.
//
// Two resolvers live in the runtime state: the memory resolver, used by every
// loader and the file channels, and the file resolver for callers that need a
// real disk file. Each holds one result at a time: the next resolveFile on the
// same resolver releases it (a stream still reading the block keeps it alive).

#include <string>
#include <string_view>

#include "files/memory_files.h"

namespace vxl {

struct PackResolver {
  bool enabled = true;    // false once the pack turned out missing or damaged
  std::string packName;   // a disk path or a memory-file name
  std::string tempName;   // temporary file of the last lookup, or empty
  SharedBlock block;      // unpacked block of the last lookup in memory mode
};

struct ResolvedFile {
  bool found = false;  // the name can be opened
  std::string name;    // the requested name, a "mem://" name, a temporary path, or empty
  explicit operator bool() const { return found; }
};

ResolvedFile resolveFile(PackResolver& resolver, std::string_view name, bool memoryMode);

// Re-enables the resolver, releases its result and points it at a new pack.
void setPack(PackResolver& resolver, std::string_view packName);
// Both resolvers of the runtime state (those that exist).
void setPack(std::string_view memoryPackName, std::string_view filePackName);

// Frees the block or deletes the temporary file of the last lookup.
void releaseResult(PackResolver& resolver);

// Start-up: creates both resolvers of the runtime state, enabled, with the
// executable's path ("\" turned into "/") as their pack.
void createPackResolvers(std::string_view executablePath);
// Shutdown: releases each resolver's result, then destroys both.
void destroyPackResolvers();

// The memory resolver of the runtime state in memory mode; with no resolver
// only names that exist as given are found.
ResolvedFile resolveMediaFile(std::string_view name);

}  // namespace vxl
