#pragma once
// Memory files: blocks of bytes that loaders open like files through a name
// of the form "mem://%8x.%8x" (size, then a number naming the block).
//
// The number is a key into a table of live blocks, never an address, so a
// name typed by a user program or read from a file can only reach a block
// that the runtime made. Blocks are shared: a stream or channel still
// reading a block keeps it alive after its resolver has moved on.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vxl {

using MemoryBlock = std::vector<uint8_t>;
using SharedBlock = std::shared_ptr<const MemoryBlock>;

// The first six bytes are exactly "mem://".
bool isMemoryFileName(std::string_view name);

// The two numbers written in a memory-file name, read as hexadecimal from
// offsets 6 and 15 with leading blanks skipped. False for other names.
bool parseMemoryFileName(std::string_view name, uint32_t& size, uint32_t& key);

// Enters the block in the table of live blocks and returns its name. The
// entry lasts as long as someone holds the block.
std::string registerMemoryFile(SharedBlock block);

// The block a memory-file name denotes, or null when the name is malformed,
// names no live block, or claims more bytes than the block holds. `size`
// receives the size written in the name.
SharedBlock findMemoryFile(std::string_view name, int32_t& size);

}  // namespace vxl
