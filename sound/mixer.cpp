/*
 * Volume and pan become two linear gains, and each voice's frames, position and gains sit under
 * that voice's spin lock. Start, stop and detach rewrite one voice at a time. Mix works in chunks
 * no longer than the float sum buffer: it adds each playing voice's frames scaled by its gains,
 * advances the voice and stops it at its end, then rounds the sum into the 16-bit output.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vxl {

void volumePanGains(int32_t volume, int32_t pan, float& left, float& right) {
  // Example: volume -2000 gives 10^-1 = 0.1; with pan 2000 the left gain becomes 0.1 × 0.1 = 0.01
  // and the right stays 0.1.
  const double gain = std::pow(10.0, std::clamp(volume, -10000, 0) / 2000.0);
  const int32_t p = std::clamp(pan, -10000, 10000);
  left = static_cast<float>(p > 0 ? gain * std::pow(10.0, -p / 2000.0) : gain);
  right = static_cast<float>(p < 0 ? gain * std::pow(10.0, p / 2000.0) : gain);
}

// A chunk of at least one frame keeps mix's loop moving; with 0 it would never shrink frameCount.
Mixer::Mixer(int voiceCount, int chunkFrames)
    : voiceCount_(voiceCount),
      chunkFrames_(std::max(chunkFrames, 1)),
      voices_(new Voice[voiceCount]),
      sum_(static_cast<size_t>(chunkFrames_) * 2) {}

void Mixer::start(int voice, const int16_t* frames, uint32_t frameCount, float left, float right) {
  Voice& v = voices_[voice];
  std::lock_guard guard(v.lock);
  v.frames = frames;
  // A null buffer gets length 0, so the voice is not marked playing.
  v.length = frames ? frameCount : 0;
  v.position = 0;
  v.left = left;
  v.right = right;
  // Release pairs with the mix's acquire load, so the frames and gains written above are seen once
  // playing reads true.
  v.playing.store(v.length > 0, std::memory_order_release);
}

void Mixer::stop(int voice) {
  Voice& v = voices_[voice];
  std::lock_guard guard(v.lock);
  v.playing.store(false, std::memory_order_relaxed);
  v.position = 0;
}

void Mixer::detach(int voice) {
  Voice& v = voices_[voice];
  std::lock_guard guard(v.lock);
  v.playing.store(false, std::memory_order_relaxed);
  v.frames = nullptr;
  v.length = v.position = 0;
}

bool Mixer::playing(int voice) const {
  const Voice& v = voices_[voice];
  std::lock_guard guard(v.lock);
  return v.playing.load(std::memory_order_relaxed);
}

void Mixer::mix(int16_t* out, int frameCount) {
  while (frameCount > 0) {
    const int n = std::min(frameCount, chunkFrames_);
    mixChunk(out, n);
    out += n * 2;
    frameCount -= n;
  }
}

void Mixer::mixChunk(int16_t* out, int frameCount) {
  float* sum = sum_.data();
  std::fill_n(sum, frameCount * 2, 0.0f);
  for (int i = 0; i < voiceCount_; ++i) {
    Voice& v = voices_[i];
    // The unlocked check passes idle voices cheaply; the check under the lock repeats it because
    // stop or detach may have run in between.
    if (!v.playing.load(std::memory_order_acquire)) continue;
    std::lock_guard guard(v.lock);
    if (!v.playing.load(std::memory_order_relaxed)) continue;
    // Example: length 1000, position 900 and a 512-frame chunk give n = 100, so only the first 100
    // frames of the chunk get this voice.
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(frameCount), v.length - v.position);
    const int16_t* from = v.frames + size_t{v.position} * 2;
    const float left = v.left, right = v.right;
    for (uint32_t f = 0; f < n; ++f) {
      sum[2 * f] += from[2 * f] * left;
      sum[2 * f + 1] += from[2 * f + 1] * right;
    }
    v.position += n;
    if (v.position >= v.length) {
      // Played once to the end: stopped and back at the start.
      v.playing.store(false, std::memory_order_relaxed);
      v.position = 0;
    }
  }
  // Clamping before rounding keeps loud sums inside 16 bits: two voices adding to 40000 come out
  // as 32767.
  for (int i = 0; i < frameCount * 2; ++i)
    out[i] = static_cast<int16_t>(std::lrint(std::clamp(sum[i], -32768.0f, 32767.0f)));
}

}  // namespace vxl
