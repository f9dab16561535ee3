// The load, play, status and stop commands over the runtime's sound table.

#include <algorithm>
#include <cmath>
#include <new>

#include <vxl/sound.h>

#include "core/runtime_state.h"
#include "files/pack_resolver.h"
#include "sound/sound_device.h"
#include "sound/wav_reader.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

// The record a command's sound number reaches, or null for a negative number.
SoundRecord* reachableSound(double number, int32_t& sound) {
  sound = integerArgument(number);
  if (sound < 0 || !runtime.samples) return nullptr;
  sound = std::min(sound, kReachableSounds - 1);
  return &runtime.samples->records[sound];
}

}  // namespace

bool loadSound(const TextValue& file, double number, double copies) {
  int32_t sound;
  SoundRecord* record = reachableSound(number, sound);
  if (!record) return false;
  const ResolvedFile resolved = resolveMediaFile(file.buffer);
  record->fileName = resolved ? resolved.name : std::string();
  freeSound(*runtime.samples, sound);
  const int32_t count = std::clamp(integerArgument(copies), 1, kMaxCopies);
  SoundDevice* device = runtime.sound;
  bool loaded = false;
  if (device && device->available() && resolved) {
    record->device = device;
    try {
      loaded = loadWav(record->fileName, kDeviceRate, record->frames);
    } catch (const std::bad_alloc&) {
      // No room for the samples: like a buffer the device could not make.
      record->device = nullptr;
    }
  }
  record->fileName.clear();
  if (!loaded) {
    std::vector<int16_t>().swap(record->frames);
    return false;
  }
  record->copyCount = count;
  return true;
}

double playSound(double number, double pan, double volume) {
  int32_t sound;
  SoundRecord* record = reachableSound(number, sound);
  if (!record || !record->device || record->copyCount == 0 || !record->device->available()) return -1;
  // NaN is taken as 0 for the pan and silence for the volume.
  const double p = std::isnan(pan) ? 0.0 : std::clamp(pan, -1.0, 1.0);
  const int32_t percent = std::isnan(volume) ? 0 : static_cast<int32_t>(std::clamp(volume * 100.0, 0.0, 100.0));

  Mixer& mixer = record->device->mixer();
  if (mixer.playing(voiceOf(sound, record->currentCopy))) {
    if (record->copyCount == 1) return -1;
    record->currentCopy = (record->currentCopy + 1) % record->copyCount;
  }
  float left, right;
  volumePanGains(percent * 100 - 10000, static_cast<int32_t>(p * 10000.0), left, right);
  // Starting from the first frame restarts a copy that is still playing.
  mixer.start(voiceOf(sound, record->currentCopy), record->frames.data(),
              static_cast<uint32_t>(record->frames.size() / 2), left, right);
  return sound * 256.0 + record->currentCopy;
}

bool soundPlaying(double channelNumber) {
  const int32_t channel = integerArgument(channelNumber);
  if (channel < 0 || !runtime.samples) return false;
  const int32_t sound = channel >> 8, copy = channel & 0xFF;
  if (sound >= kReachableSounds) return false;
  const SoundRecord& record = runtime.samples->records[sound];
  if (copy >= record.copyCount || !record.device) return false;
  return record.device->mixer().playing(voiceOf(sound, copy));
}

void stopAllSounds() {
  if (!runtime.samples) return;
  for (int32_t sound = 0; sound < kReachableSounds; ++sound) {
    const SoundRecord& record = runtime.samples->records[sound];
    if (!record.device) continue;
    for (int32_t copy = 0; copy < record.copyCount; ++copy) record.device->mixer().stop(voiceOf(sound, copy));
  }
}

}  // namespace vxl
