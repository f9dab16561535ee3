/*
 * Encodes and decodes session packets. Each packet is a fixed header (type, little-endian payload
 * length, to, from) followed by the payload. takePackets splits a connection's byte stream into
 * whole packets and leaves a partial tail for the next read. It reports a header with an unknown
 * type or an oversize length.
 */
#include "net/session_packet.h"

#include <algorithm>
#include <cstring>

namespace vxl::net {

bool knownPacketType(uint8_t type) {
  // The known types are 1 to 4 and 101 to 104.
  return (type >= packet_type::joinRequest && type <= packet_type::leave) ||
         (type >= packet_type::countQuery && type <= packet_type::handshake);
}

std::string encodePacket(uint8_t type, uint16_t to, uint16_t from, std::string_view payload) {
  std::string bytes(kPacketHeaderSize, '\0');
  uint16_t length = static_cast<uint16_t>(payload.size());
  bytes[0] = static_cast<char>(type);
  // A payload of 300 bytes gives length bytes 44 and 1, because 300 = 1 × 256 + 44.
  bytes[1] = static_cast<char>(length & 255);
  bytes[2] = static_cast<char>(length >> 8);
  bytes[3] = static_cast<char>(to & 255);
  bytes[4] = static_cast<char>(to >> 8);
  bytes[5] = static_cast<char>(from & 255);
  bytes[6] = static_cast<char>(from >> 8);
  bytes.append(payload);
  return bytes;
}

std::string encodePacket(const Packet& packet) { return encodePacket(packet.type, packet.to, packet.from, packet.payload); }

std::string uint16Payload(uint16_t value) {
  return std::string{static_cast<char>(value & 255), static_cast<char>(value >> 8)};
}

uint16_t readUint16(std::string_view bytes, size_t offset) {
  if (offset + 2 > bytes.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

std::string joinPayload(std::string_view name, bool queryOnly) {
  std::string payload(kJoinPayloadSize, '\0');
  std::memset(payload.data(), 0xFF, 4);  // no connection on this side
  payload[4] = static_cast<char>(player_id::joinWanted & 255);
  payload[5] = static_cast<char>(player_id::joinWanted >> 8);
  payload[6] = queryOnly ? 1 : 0;
  // The name is cut at its first NUL and to 127 bytes, so the byte after it in the zeroed payload
  // ends it.
  std::string_view cut = name.substr(0, std::min(name.find('\0'), kNameSize - 1));
  std::memcpy(payload.data() + 8, cut.data(), cut.size());
  return payload;
}

std::string joinPayloadName(std::string_view payload) {
  // A payload of 8 bytes or fewer has no name bytes.
  if (payload.size() <= 8) return {};
  // At most 127 bytes are read, so a name without a terminator still has a bounded length.
  std::string_view name = payload.substr(8, kNameSize - 1);
  return std::string(name.substr(0, name.find('\0')));
}

bool takePackets(std::string& buffer, int32_t source, std::vector<Packet>& packets) {
  size_t at = 0;
  bool valid = true;
  // The loop continues only while a whole header remains from at onwards.
  while (buffer.size() - at >= kPacketHeaderSize) {
    std::string_view header(buffer.data() + at, kPacketHeaderSize);
    uint8_t type = static_cast<uint8_t>(header[0]);
    size_t length = readUint16(header, 1);
    if (!knownPacketType(type) || length > kMaxPayload) {
      valid = false;
      break;
    }
    // A payload that is not complete yet stays in the buffer until more bytes arrive.
    if (buffer.size() - at - kPacketHeaderSize < length) break;
    Packet packet;
    packet.type = type;
    packet.to = readUint16(header, 3);
    packet.from = readUint16(header, 5);
    packet.payload.assign(buffer, at + kPacketHeaderSize, length);
    packet.source = source;
    packets.push_back(std::move(packet));
    at += kPacketHeaderSize + length;
  }
  // Only the packets taken are erased, even when an invalid header stopped the loop. Example: 10
  // bytes that start a packet of length 5 stay as they are.
  buffer.erase(0, at);
  return valid;
}

}  // namespace vxl::net
