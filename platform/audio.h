#pragma once
// Audio output and sample conversion: a thin layer over SDL2 audio.
//
// The output device is pulled by a callback on the device's own thread; the
// callback fills interleaved 16-bit stereo frames at the rate asked for (SDL
// converts to whatever the hardware wants). The converter turns sample data
// of another encoding, channel count or rate into that same form.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vxl::platform {

struct AudioOutput;  // an opened output device

// Fills `frameCount` interleaved stereo frames at `frames`. Runs on the
// device thread: it must not block for long nor call back into the device.
using AudioCallback = void (*)(void* user, int16_t* frames, int frameCount);

// Starts the audio service and opens the default output device for 16-bit
// stereo at `rate` frames per second with buffers of `bufferFrames`, then
// starts the callback. Null when the machine has no usable audio device.
// Each successful open is paired with one closeAudioOutput.
AudioOutput* openAudioOutput(int rate, int bufferFrames, AudioCallback callback, void* user);
// Stops the callback (waiting for a running one to return), closes the
// device and stops the audio service.
void closeAudioOutput(AudioOutput* output);
// Frames per callback buffer of an opened device.
int audioBufferFrames(const AudioOutput* output);
// The name of the audio driver in use ("alsa", "pulseaudio", "disk", ...),
// empty when there is none.
const char* audioDriverName();

enum class SampleEncoding { unsigned8, signed16, signed32, float32 };

// Converts interleaved little-endian samples (`channels` 1 or 2, `rate`
// frames per second) into 16-bit stereo at `targetRate`, appended to `out`.
// False, with `out` as it was, when the converter cannot take the format or
// when the result would hold more than `maxFrames` frames.
bool convertToStereo16(const void* data, size_t bytes, SampleEncoding encoding, int channels, int rate,
                       int targetRate, size_t maxFrames, std::vector<int16_t>& out);

}  // namespace vxl::platform
