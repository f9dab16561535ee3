#include "sound/wav_reader.h"

#include <algorithm>
#include <cstring>

#include "files/byte_stream.h"
#include "platform/audio.h"

namespace vxl {

namespace {

constexpr uint32_t kMinRate = 100;
constexpr uint32_t kMaxRate = 200000;

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Chunk ids are four printable ASCII characters.
bool isChunkId(const uint8_t* p) {
  for (int i = 0; i < 4; ++i)
    if (p[i] < 0x20 || p[i] > 0x7E) return false;
  return true;
}

// Walks the chunks of a RIFF body, one header at a time.
class ChunkCursor {
 public:
  ChunkCursor(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size), position_(12) {}

  // Reads the next header; false when fewer than 8 bytes remain.
  bool next() {
    // Some writers leave out the pad byte after an odd-sized chunk: when no
    // chunk id follows the pad but one starts right after the body, that
    // one is taken.
    if (afterOddChunk_ && position_ < size_ && size_ - position_ >= 4 && !isChunkId(bytes_ + position_) &&
        isChunkId(bytes_ + position_ - 1))
      --position_;
    afterOddChunk_ = false;
    if (size_ - position_ < 8) return false;
    std::memcpy(id_, bytes_ + position_, 4);
    length_ = read32(bytes_ + position_ + 4);
    position_ += 8;
    return true;
  }
  bool is(const char* id) const { return std::memcmp(id_, id, 4) == 0; }
  uint32_t length() const { return length_; }
  const uint8_t* body() const { return bytes_ + position_; }
  size_t remaining() const { return size_ - position_; }
  // Past the body and its pad byte; an odd-sized chunk is followed by one.
  void skip() {
    const uint64_t step = uint64_t{length_} + (length_ & 1u);
    afterOddChunk_ = (length_ & 1u) != 0 && step <= remaining();
    position_ = step >= remaining() ? size_ : position_ + static_cast<size_t>(step);
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t position_;
  char id_[4] = {};
  uint32_t length_ = 0;
  bool afterOddChunk_ = false;
};

// Skips chunks up to the next one named `id`, whose header it has read.
bool findChunk(ChunkCursor& chunk, const char* id) {
  while (chunk.next()) {
    if (chunk.is(id)) return true;
    chunk.skip();
  }
  return false;
}

// The tag that an extensible format chunk's sub-format GUID stands for, or 0
// when the GUID is not one of the standard KSDATAFORMAT_SUBTYPE family.
uint16_t subFormatTag(const uint8_t* guid) {
  static const uint8_t suffix[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  if (guid[2] != 0 || guid[3] != 0 || std::memcmp(guid + 4, suffix, sizeof suffix) != 0) return 0;
  return read16(guid);
}

bool playedEncoding(uint16_t tag, uint16_t bits) {
  if (tag == kWavPcm) return bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (tag == kWavFloat) return bits == 32;
  return false;
}

}  // namespace

bool parseWav(const uint8_t* bytes, size_t size, WavLayout& layout) {
  layout = WavLayout{};
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
  ChunkCursor chunk(bytes, size);
  if (!findChunk(chunk, "fmt ")) return false;

  if (chunk.length() < 16 || chunk.remaining() < 16) return false;
  const uint8_t* format = chunk.body();
  uint16_t tag = read16(format);
  const uint16_t channels = read16(format + 2);
  const uint32_t rate = read32(format + 4);
  const uint16_t blockAlign = read16(format + 12);
  const uint16_t bits = read16(format + 14);
  if (tag == kWavExtensible) {
    // cbSize, valid bits and the channel mask come first; the sub-format
    // GUID is at 24. Valid bits below the container size still sit in the
    // high bits of each container, so the container size is what counts.
    if (chunk.length() < 40 || chunk.remaining() < 40) return false;
    tag = subFormatTag(format + 24);
  }
  if (!playedEncoding(tag, bits) || channels == 0 || blockAlign == 0 ||
      blockAlign != static_cast<uint32_t>(channels) * bits / 8 || rate < kMinRate || rate > kMaxRate)
    return false;
  chunk.skip();

  if (!findChunk(chunk, "data")) return false;
  if (chunk.length() > chunk.remaining() || chunk.length() < blockAlign) return false;

  layout.formatTag = tag;
  layout.channels = channels;
  layout.sampleRate = rate;
  layout.blockAlign = blockAlign;
  layout.bitsPerSample = bits;
  layout.data = chunk.body();
  layout.dataSize = chunk.length();
  return true;
}

bool convertWav(const WavLayout& layout, int deviceRate, std::vector<int16_t>& frames) {
  frames.clear();
  if (!layout.data || layout.blockAlign == 0) return false;
  const size_t count = layout.dataSize / layout.blockAlign;
  const int bits = layout.bitsPerSample;
  platform::SampleEncoding encoding = layout.formatTag == kWavFloat ? platform::SampleEncoding::float32
                                      : bits == 8                    ? platform::SampleEncoding::unsigned8
                                      : bits == 16                   ? platform::SampleEncoding::signed16
                                                                     : platform::SampleEncoding::signed32;
  const int kept = std::min<int>(layout.channels, 2);
  if (layout.channels <= 2 && bits != 24)
    return platform::convertToStereo16(layout.data, count * layout.blockAlign, encoding, kept,
                                       static_cast<int>(layout.sampleRate), deviceRate, kMaxSoundFrames, frames);

  // The converter takes one or two channels and no 24-bit samples: keep the
  // first two channels of every frame, 24-bit samples widened to 32 bits.
  const int inBytes = bits / 8;
  const int outBytes = bits == 24 ? 4 : inBytes;
  std::vector<uint8_t> staged(count * kept * outBytes);
  uint8_t* to = staged.data();
  for (size_t frame = 0; frame < count; ++frame) {
    const uint8_t* from = layout.data + frame * layout.blockAlign;
    for (int channel = 0; channel < kept; ++channel, from += inBytes) {
      if (bits == 24) *to++ = 0;
      std::memcpy(to, from, inBytes);
      to += inBytes;
    }
  }
  return platform::convertToStereo16(staged.data(), staged.size(), encoding, kept,
                                     static_cast<int>(layout.sampleRate), deviceRate, kMaxSoundFrames, frames);
}

bool loadWav(std::string_view name, int deviceRate, std::vector<int16_t>& frames) {
  frames.clear();
  ByteStream stream;
  if (!stream.open(name)) return false;
  const uint8_t* bytes = stream.memory();
  std::vector<uint8_t> file;
  if (!bytes) {
    if (stream.size() < 0) return false;
    file.resize(static_cast<size_t>(stream.size()));
    if (!file.empty() && !stream.read(file.data(), stream.size())) return false;
    bytes = file.data();
  }
  WavLayout layout;
  return parseWav(bytes, static_cast<size_t>(stream.size()), layout) && convertWav(layout, deviceRate, frames);
}

}  // namespace vxl
