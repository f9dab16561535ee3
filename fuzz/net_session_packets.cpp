// Feeds arbitrary bytes, cut into arbitrary pieces, to the session packet
// reader: every packet taken is whole and valid, a partial one never grows
// past one packet, and the cut changes nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/session_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxl::net;
  if (size < 1) return 0;
  uint32_t state = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string whole(bytes);
  std::vector<Packet> expected;
  bool wholeValid = takePackets(whole, 1, expected);

  std::string buffer;
  std::vector<Packet> packets;
  bool valid = true;
  for (size_t at = 0; at < bytes.size() && valid;) {
    state = state * 1103515245u + 12345u;
    size_t piece = 1 + (state >> 16) % 64;
    buffer.append(bytes.substr(at, piece));
    at += piece;
    valid = takePackets(buffer, 1, packets);
    if (valid && buffer.size() >= kPacketHeaderSize + kMaxPayload) __builtin_trap();
  }
  for (const Packet& packet : packets)
    if (!knownPacketType(packet.type) || packet.payload.size() > kMaxPayload) __builtin_trap();
  if (valid != wholeValid || packets.size() != expected.size()) __builtin_trap();
  for (size_t i = 0; i < packets.size(); ++i)
    if (encodePacket(packets[i]) != encodePacket(expected[i])) __builtin_trap();
  if (packets.size() == 0 && !wholeValid && !bytes.empty() && knownPacketType(static_cast<uint8_t>(bytes[0])) &&
      bytes.size() >= 3 && readUint16(bytes, 1) <= kMaxPayload)
    __builtin_trap();  // a valid first header is never refused
  return 0;
}
