#pragma once
// File names, pack entries and INI keys compare without regard to ASCII
// letter case; every other byte compares as itself.

#include <algorithm>
#include <string_view>

namespace vxl {

inline unsigned char asciiLower(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Negative, 0 or positive, ordering bytes as unsigned after folding A-Z.
inline int compareIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = asciiLower(a[i]), y = asciiLower(b[i]);
    if (x != y) return x - y;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

inline bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && compareIgnoringAsciiCase(a, b) == 0;
}

}  // namespace vxl
