/*
 * Converts a NUL-terminated Windows-1252 string to UTF-8 byte by byte; a null pointer gives an
 * empty string.
 */
#include "platform/text_encoding.h"

namespace vxl::platform {

std::string windowsToUtf8(const char* text) {
  std::string out;
  if (!text) return out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x80) {
      out += static_cast<char>(*p);
    } else if (*p < 0xA0) {
      out += '?';
    } else {
      // E.g. 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (*p >> 6));
      out += static_cast<char>(0x80 | (*p & 0x3F));
    }
  }
  return out;
}

}  // namespace vxl::platform
