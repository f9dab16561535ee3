// Feeds arbitrary responses, cut into arbitrary pieces, to the HTTP reader:
// the header search and the text collector of the fetch commands.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/http_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxl::net;
  if (size < 3) return 0;
  int64_t maximum = (data[0] | data[1] << 8) % 2100;
  uint8_t cutSeed = data[2];
  std::string_view response(reinterpret_cast<const char*>(data) + 3, size - 3);

  HttpHeaderSkipper whole;
  std::string expected(whole.feed(response));

  // The same response in pieces of 1 to 256 bytes must give the same body.
  HttpHeaderSkipper skipper;
  BoundedBody text(maximum);
  std::string body;
  uint32_t state = cutSeed;
  for (size_t at = 0; at < response.size();) {
    state = state * 1103515245u + 12345u;
    size_t piece = 1 + (state >> 16) % 256;
    std::string_view part = response.substr(at, piece);
    std::string_view bodyPart = skipper.feed(part);
    if (bodyPart.size() > part.size() || (!bodyPart.empty() && !skipper.inBody())) __builtin_trap();
    body.append(bodyPart);
    text.offer(bodyPart);
    at += part.size();
  }
  if (body != expected || skipper.inBody() != whole.inBody()) __builtin_trap();
  if (static_cast<int64_t>(text.bytes().size()) > maximum) __builtin_trap();
  if (body.size() > response.size()) __builtin_trap();
  return 0;
}
