#pragma once
// The mixer behind the sound device: a fixed set of voices, each reading one
// static buffer of 16-bit stereo frames once from its start, summed with its
// own left and right gains into the device's buffer.
//
// Commands run on the main thread and the mix on the device thread. Each
// voice has its own small lock, held by either side only for one voice
// update, so a command never waits longer than the mix of one voice and the
// mix never waits for more than one command's change. The mix allocates
// nothing.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace vxl {

class SpinLock {
 public:
  void lock() noexcept {
    while (flag_.test_and_set(std::memory_order_acquire))
      while (flag_.test(std::memory_order_relaxed)) std::this_thread::yield();
  }
  void unlock() noexcept { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_;
};

// Gains for a volume and a pan in hundredths of a decibel: the volume
// (-10,000..0) scales both channels by 10^(volume / 2000); a pan below 0
// attenuates the right channel by |pan| hundredths of a decibel, a pan above
// 0 the left one.
void volumePanGains(int32_t volume, int32_t pan, float& left, float& right);

class Mixer {
 public:
  // `chunkFrames`: frames mixed in one pass; longer requests are cut up.
  Mixer(int voiceCount, int chunkFrames);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int voiceCount() const { return voiceCount_; }

  // Plays `frameCount` interleaved stereo frames from the first one. The
  // frames stay the caller's and must live until the voice is detached.
  void start(int voice, const int16_t* frames, uint32_t frameCount, float left, float right);
  // Stops the voice and rewinds it to its first frame.
  void stop(int voice);
  // Stops the voice and makes it forget its frames, which may then be freed.
  void detach(int voice);
  // True from start until the last frame has been mixed or the voice stopped.
  bool playing(int voice) const;
  // Device thread: the sum of every playing voice, saturated to 16 bits.
  void mix(int16_t* out, int frameCount);

 private:
  struct alignas(64) Voice {
    mutable SpinLock lock;
    std::atomic<bool> playing{false};  // also read without the lock, to pass idle voices quickly
    const int16_t* frames = nullptr;
    uint32_t length = 0;
    uint32_t position = 0;
    float left = 1, right = 1;
  };
  void mixChunk(int16_t* out, int frameCount);

  int voiceCount_;
  int chunkFrames_;
  std::unique_ptr<Voice[]> voices_;
  std::vector<float> sum_;  // chunkFrames_ stereo frames
};

}  // namespace vxl
