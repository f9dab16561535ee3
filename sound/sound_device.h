#pragma once
// The sound device and the table of sound records.
//
// The device plays 16-bit stereo at 22,050 frames per second through the
// platform's audio output, mixing with its own mixer (sound/mixer.h). Each
// of the 256 reachable sounds has up to four copies, one mixer voice each,
// all reading the one buffer of frames loaded for the sound; a copy can be
// playing while another starts. Without an audio device the device object
// still exists, and every load leaves its sound empty.

#include <cstdint>
#include <string>
#include <vector>

#include "sound/mixer.h"

namespace vxl {

namespace platform {
struct AudioOutput;
}

inline constexpr int kDeviceRate = 22050;
// 512 frames: about 23 ms, the longest a play command waits for the device.
inline constexpr int kDeviceBufferFrames = 512;
inline constexpr int kSoundRecords = 2048;
inline constexpr int kReachableSounds = 256;  // numbers above 255 are taken as 255
inline constexpr int kMaxCopies = 4;

class SoundDevice {
 public:
  SoundDevice();
  ~SoundDevice();  // closes the output
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Opens the default audio output; false, with the device unavailable,
  // when the machine has none. The window is kept for setWindow's sake.
  bool open(void* window);
  // The main window changed (a new screen mode). Audio output does not
  // follow windows here, so only the handle is kept.
  void setWindow(void* window) { window_ = window; }
  void* window() const { return window_; }
  void close();
  bool available() const { return output_ != nullptr; }
  // Frames per device buffer, 0 when unavailable.
  int bufferFrames() const;

  Mixer& mixer() { return mixer_; }

 private:
  static void fill(void* device, int16_t* frames, int frameCount);

  platform::AudioOutput* output_ = nullptr;
  void* window_ = nullptr;
  Mixer mixer_;
};

struct SoundRecord {
  int32_t copyCount = 0;    // 0 = empty, else 1..4
  int32_t currentCopy = 0;  // the copy of the last play
  std::string fileName;     // the resolved name, only while loading
  SoundDevice* device = nullptr;  // the device whose voices play the copies
  std::vector<int16_t> frames;    // interleaved stereo at the device rate, shared by the copies
};

struct SoundTable {
  SoundTable() = default;
  ~SoundTable();  // frees every sound
  SoundTable(const SoundTable&) = delete;
  SoundTable& operator=(const SoundTable&) = delete;

  SoundRecord records[kSoundRecords];
};

// The mixer voice of a copy of a reachable sound.
inline int voiceOf(int32_t sound, int32_t copy) { return sound * kMaxCopies + copy; }

// Stops and rewinds every copy, releases the frames, leaves the sound empty.
void freeSound(SoundTable& table, int32_t sound);

// Start-up and shutdown of the runtime's device and table.
void openSoundDevice(void* window);
void setSoundWindow(void* window);
void closeSoundDevice();

}  // namespace vxl
