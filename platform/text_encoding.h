#pragma once
// Runtime texts are Windows-1252 bytes; the toolkit speaks UTF-8.

#include <string>

namespace vxl::platform {

// Bytes from 0xA0 up are the same code points in both; the 0x80-0x9F range,
// rare in practice, becomes '?'.
std::string windowsToUtf8(const char* text);

}  // namespace vxl::platform
