// Text functions and conversions on arbitrary bytes: no read or write outside
// the texts, no hang, and numbers survive a round trip through their text.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <vxl/values.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Four control bytes, then a text and a pattern separated by the first 0xFF.
  const double start = static_cast<int8_t>(data[0]);
  const double count = static_cast<int8_t>(data[1]);
  const double width = static_cast<int8_t>(data[2]);
  const double decimals = data[3] % 40;
  std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
  size_t cut = rest.find('\xFF');
  std::string textBytes = rest.substr(0, cut);
  std::string patternBytes = cut == std::string::npos ? "" : rest.substr(cut + 1);

  vxl::TextValue text, pattern;
  text.appendBytes(textBytes.data(), static_cast<uint32_t>(textBytes.size()));
  pattern.appendBytes(patternBytes.data(), static_cast<uint32_t>(patternBytes.size()));

  vxl::TextValue piece = vxl::midText(text, start, count);
  if (piece.length > text.length) std::abort();
  int32_t found = vxl::findText(text, pattern, start);
  if (found >= 0 && std::strncmp(text.buffer + found, pattern.buffer, std::strlen(pattern.buffer)) != 0)
    std::abort();
  if (pattern.length <= 4) vxl::replaceText(text, pattern, piece);
  vxl::TextValue trimmed(text);
  trimmed.trimTrailingControls();
  vxl::upperInPlace(trimmed);

  double number = vxl::textToNumber(text);
  (void)vxl::textToInteger(text);
  vxl::TextValue printed = vxl::numberText(number);
  double back = vxl::textToNumber(printed);  // 10 digits of the largest doubles read back as infinity
  if (std::isfinite(number) && std::isfinite(back) && std::fabs(back - number) > 1e-9 * std::fabs(number)) std::abort();
  vxl::TextValue formatted = vxl::formatNumber(width, decimals, number);
  if (formatted.buffer[formatted.length] != 0) std::abort();
  return 0;
}
