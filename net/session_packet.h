#pragma once
// The session protocol's packets: a 7-byte little-endian header (type,
// payload length, to, from) and at most 1,024 payload bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vxl::net {

constexpr size_t kPacketHeaderSize = 7;
constexpr size_t kMaxPayload = 1024;

namespace packet_type {
constexpr uint8_t joinRequest = 1;
constexpr uint8_t joinAccepted = 2;
constexpr uint8_t message = 3;
constexpr uint8_t leave = 4;
constexpr uint8_t countQuery = 101;
constexpr uint8_t indexQuery = 102;
constexpr uint8_t nameQuery = 103;
constexpr uint8_t handshake = 104;
}  // namespace packet_type

namespace player_id {
constexpr uint16_t server = 0;
constexpr uint16_t lastReal = 65279;
constexpr uint16_t unassigned = 65280;
constexpr uint16_t requestSent = 65532;
constexpr uint16_t joinWanted = 65534;
constexpr uint16_t everybody = 65535;
}  // namespace player_id

// The join payload: 32-bit connection, 16-bit id, query flag, flag byte,
// 128-byte name, 12 bytes of the sender's list bookkeeping.
constexpr size_t kJoinPayloadSize = 148;
constexpr size_t kNameSize = 128;

struct Packet {
  uint8_t type = 0;
  uint16_t to = 0;
  uint16_t from = 0;
  std::string payload;
  int32_t source = -1;  // the socket slot it came in on (not sent)
};

bool knownPacketType(uint8_t type);
std::string encodePacket(const Packet& packet);
std::string encodePacket(uint8_t type, uint16_t to, uint16_t from, std::string_view payload);
std::string uint16Payload(uint16_t value);
uint16_t readUint16(std::string_view bytes, size_t offset);  // 0 past the end

// A join request payload for a local player; names are cut at 127 bytes.
std::string joinPayload(std::string_view name, bool queryOnly);
// The name of a join payload, without the bytes after its terminator.
std::string joinPayloadName(std::string_view payload);

// Takes every whole packet off the front of `buffer`, leaving a partial one
// for later. False when the buffer starts with a packet that is not valid
// (unknown type or a length above 1,024): the connection is to be dropped.
bool takePackets(std::string& buffer, int32_t source, std::vector<Packet>& packets);

}  // namespace vxl::net
