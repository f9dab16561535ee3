// The WAV reader on arbitrary bytes: it must refuse cleanly or find samples
// inside the input, and the conversion to device frames must stay in bounds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/sound_device.h"
#include "sound/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxl::WavLayout layout;
  if (!vxl::parseWav(data, size, layout)) return 0;
  if (layout.data < data || layout.data + layout.dataSize > data + size) __builtin_trap();
  std::vector<int16_t> frames;
  if (vxl::convertWav(layout, vxl::kDeviceRate, frames)) {
    volatile int16_t sum = 0;
    for (size_t i = 0; i < frames.size(); i += 97) sum = static_cast<int16_t>(sum + frames[i]);
    if (frames.size() % 2 != 0) __builtin_trap();
  }
  return 0;
}
