/*
 * Ties the mixer to the platform audio output: the output calls fill with this device as its
 * context, and fill passes the buffer straight to the mixer. freeSound detaches a sound's voices
 * before its frames are released, and the runtime helpers act only when a device exists.
 */
#include "sound/sound_device.h"

#include "core/runtime_state.h"
#include "platform/audio.h"

namespace vxl {

// One voice per copy of each reachable sound (256 × 4 = 1024), mixed in chunks of one device
// buffer.
SoundDevice::SoundDevice() : mixer_(kReachableSounds * kMaxCopies, kDeviceBufferFrames) {}

SoundDevice::~SoundDevice() { close(); }

bool SoundDevice::open(void* window) {
  // Closing first keeps a second open from leaving the earlier output open.
  close();
  window_ = window;
  output_ = platform::openAudioOutput(kDeviceRate, kDeviceBufferFrames, &SoundDevice::fill, this);
  return output_ != nullptr;
}

void SoundDevice::close() {
  platform::closeAudioOutput(output_);
  output_ = nullptr;
}

int SoundDevice::bufferFrames() const { return platform::audioBufferFrames(output_); }

void SoundDevice::fill(void* device, int16_t* frames, int frameCount) {
  static_cast<SoundDevice*>(device)->mixer_.mix(frames, frameCount);
}

SoundTable::~SoundTable() {
  for (int32_t sound = 0; sound < kSoundRecords; ++sound) freeSound(*this, sound);
}

void freeSound(SoundTable& table, int32_t sound) {
  SoundRecord& record = table.records[sound];
  // Only the first 256 records own voices; voiceOf beyond them would pass the mixer's last voice.
  if (record.device && sound < kReachableSounds)
    for (int32_t copy = 0; copy < record.copyCount; ++copy) record.device->mixer().detach(voiceOf(sound, copy));
  record.copyCount = 0;
  record.currentCopy = 0;
  // Swapping with an empty vector frees the capacity too, which clear would keep.
  std::vector<int16_t>().swap(record.frames);
}

void openSoundDevice(void* window) {
  if (runtime.sound) runtime.sound->open(window);
}

void setSoundWindow(void* window) {
  if (runtime.sound) runtime.sound->setWindow(window);
}

void closeSoundDevice() {
  if (runtime.sound) runtime.sound->close();
}

}  // namespace vxl
