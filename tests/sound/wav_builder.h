#pragma once
// Builds WAV files in memory, chunk by chunk, for the sound tests.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace vxl::test {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A chunk with its header; an odd-sized body gets its pad byte unless
// `pad` is false. `statedSize` overrides the size written in the header.
inline Bytes chunk(const char* id, const Bytes& body, bool pad = true, int64_t statedSize = -1) {
  Bytes out(id, id + 4);
  put32(out, static_cast<uint32_t>(statedSize >= 0 ? statedSize : static_cast<int64_t>(body.size())));
  out.insert(out.end(), body.begin(), body.end());
  if (pad && (body.size() & 1)) out.push_back(0);
  return out;
}

struct WavFormat {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: channels x bits / 8
};

inline Bytes fmtBody(const WavFormat& f) {
  const uint16_t align = static_cast<uint16_t>(f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8);
  Bytes body;
  put16(body, f.tag);
  put16(body, f.channels);
  put32(body, f.rate);
  put32(body, f.rate * align);
  put16(body, align);
  put16(body, f.bits);
  return body;
}

// The extensible format chunk with a standard sub-format GUID for `subTag`.
inline Bytes extensibleFmtBody(WavFormat f, uint16_t subTag) {
  f.tag = 0xFFFE;
  Bytes body = fmtBody(f);
  put16(body, 22);
  put16(body, f.bits);
  put32(body, 0);
  put16(body, subTag);
  const uint8_t rest[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  body.insert(body.end(), rest, rest + 14);
  return body;
}

inline Bytes riff(std::initializer_list<Bytes> chunks) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes out = {'R', 'I', 'F', 'F'};
  put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes wav(const WavFormat& f, const Bytes& samples) {
  return riff({chunk("fmt ", fmtBody(f)), chunk("data", samples)});
}

inline Bytes pcm16(const std::vector<int16_t>& samples) {
  Bytes out;
  for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
  return out;
}

// `frames` frames of `channels` channels, every sample `value`.
inline std::vector<int16_t> constant(int frames, int channels, int16_t value) {
  return std::vector<int16_t>(static_cast<size_t>(frames) * channels, value);
}

// A mono sine starting at phase 0.
inline std::vector<int16_t> sine(double frequency, int rate, double seconds, double amplitude) {
  std::vector<int16_t> out(static_cast<size_t>(rate * seconds));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / rate)));
  return out;
}

}  // namespace vxl::test
