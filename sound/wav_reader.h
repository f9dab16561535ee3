#pragma once
// The WAV reader: RIFF/WAVE files of PCM samples, from disk or from a
// memory file, turned into the sound device's format.
//
// Chunks before "fmt " and between it and "data" are skipped, each followed
// by its pad byte when its size is odd (or not, for files whose writer left
// the pad out: then a chunk id starts where the pad should be). Played are PCM samples of 8, 16, 24
// or 32 bits and 32-bit float samples (plain or in the extensible format
// chunk); anything else, a block align that disagrees with the channels and
// bits, a rate outside 100..200,000 frames per second, or a "data" chunk
// running past the end of the file refuses the file. Of a file with more
// than two channels the first two are played.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vxl {

inline constexpr uint16_t kWavPcm = 1;
inline constexpr uint16_t kWavFloat = 3;
inline constexpr uint16_t kWavExtensible = 0xFFFE;

// Where the samples of a WAV file lie and how they are laid out.
struct WavLayout {
  uint16_t formatTag = 0;  // kWavPcm or kWavFloat (the extensible tag's sub-format)
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  const uint8_t* data = nullptr;  // the "data" chunk, inside the parsed bytes
  uint32_t dataSize = 0;
};

// Finds the format and the samples in the bytes of a whole file. False when
// the file is malformed or holds samples that are not played.
bool parseWav(const uint8_t* bytes, size_t size, WavLayout& layout);

// Longest sound kept in memory, in device frames (about 50 minutes).
inline constexpr size_t kMaxSoundFrames = size_t{1} << 26;

// The samples as interleaved 16-bit stereo frames at `deviceRate`.
bool convertWav(const WavLayout& layout, int deviceRate, std::vector<int16_t>& frames);

// Reads a disk file or "mem://" memory file and converts it. False when it
// cannot be opened, read or used.
bool loadWav(std::string_view name, int deviceRate, std::vector<int16_t>& frames);

}  // namespace vxl
