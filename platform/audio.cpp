#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace vxl::platform {

struct AudioOutput {
  SDL_AudioDeviceID device = 0;
  int bufferFrames = 0;
  AudioCallback callback = nullptr;
  void* user = nullptr;
};

namespace {

void SDLCALL runCallback(void* userdata, Uint8* stream, int len) {
  auto* output = static_cast<AudioOutput*>(userdata);
  output->callback(output->user, reinterpret_cast<int16_t*>(stream), len / 4);
}

SDL_AudioFormat sdlFormat(SampleEncoding encoding) {
  switch (encoding) {
    case SampleEncoding::unsigned8: return AUDIO_U8;
    case SampleEncoding::signed16: return AUDIO_S16LSB;
    case SampleEncoding::signed32: return AUDIO_S32LSB;
    case SampleEncoding::float32: return AUDIO_F32LSB;
  }
  return AUDIO_S16LSB;
}

int bytesPerSample(SampleEncoding encoding) {
  switch (encoding) {
    case SampleEncoding::unsigned8: return 1;
    case SampleEncoding::signed16: return 2;
    default: return 4;
  }
}

}  // namespace

AudioOutput* openAudioOutput(int rate, int bufferFrames, AudioCallback callback, void* user) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  auto* output = new AudioOutput{0, bufferFrames, callback, user};
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = static_cast<Uint16>(bufferFrames);
  wanted.callback = runCallback;
  wanted.userdata = output;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to the hardware's format itself, so
  // the callback always sees the format asked for.
  output->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (output->device == 0) {
    delete output;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  output->bufferFrames = obtained.samples;
  SDL_PauseAudioDevice(output->device, 0);
  return output;
}

void closeAudioOutput(AudioOutput* output) {
  if (!output) return;
  SDL_CloseAudioDevice(output->device);
  delete output;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int audioBufferFrames(const AudioOutput* output) { return output ? output->bufferFrames : 0; }

const char* audioDriverName() {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

bool convertToStereo16(const void* data, size_t bytes, SampleEncoding encoding, int channels, int rate,
                       int targetRate, size_t maxFrames, std::vector<int16_t>& out) {
  if (channels < 1 || channels > 2 || rate <= 0 || targetRate <= 0) return false;
  const size_t frameBytes = static_cast<size_t>(bytesPerSample(encoding)) * channels;
  const size_t inFrames = bytes / frameBytes;
  // The resampler may deliver a few frames more or less than the exact
  // ratio; the bound is checked again as frames arrive.
  const double expected = static_cast<double>(inFrames) * targetRate / rate;
  if (expected > static_cast<double>(maxFrames)) return false;

  SDL_AudioStream* stream =
      SDL_NewAudioStream(sdlFormat(encoding), static_cast<Uint8>(channels), rate, AUDIO_S16SYS, 2, targetRate);
  if (!stream) return false;
  const size_t startSize = out.size();
  const size_t limit = startSize + maxFrames * 2;
  out.reserve(startSize + std::min(maxFrames, static_cast<size_t>(expected) + 64) * 2);

  auto drain = [&]() {
    const int available = SDL_AudioStreamAvailable(stream);
    if (available <= 0) return true;
    const size_t samples = static_cast<size_t>(available) / sizeof(int16_t);
    if (out.size() + samples > limit) return false;
    const size_t at = out.size();
    out.resize(at + samples);
    const int got = SDL_AudioStreamGet(stream, out.data() + at, available);
    out.resize(at + static_cast<size_t>(std::max(got, 0)) / sizeof(int16_t));
    return got >= 0;
  };

  // Fed in pieces so that the stream's own work buffers stay small.
  const size_t pieceFrames = 16384;
  const auto* bytesIn = static_cast<const uint8_t*>(data);
  bool ok = true;
  for (size_t frame = 0; ok && frame < inFrames; frame += pieceFrames) {
    const size_t count = std::min(pieceFrames, inFrames - frame);
    ok = SDL_AudioStreamPut(stream, bytesIn + frame * frameBytes, static_cast<int>(count * frameBytes)) == 0 &&
         drain();
  }
  if (ok && rate != targetRate) {
    // The resampler holds back the input it still needs as context, and
    // flushing does not release all of it: silence pushes the tail out,
    // and the output is then cut to the length the ratio gives.
    const std::vector<uint8_t> silence(1024 * frameBytes, encoding == SampleEncoding::unsigned8 ? 0x80 : 0);
    ok = SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size())) == 0 && drain();
  }
  ok = ok && SDL_AudioStreamFlush(stream) == 0 && drain();
  SDL_FreeAudioStream(stream);
  if (!ok) {
    out.resize(startSize);
    return false;
  }
  const size_t frames = std::min((out.size() - startSize) / 2, static_cast<size_t>(std::llround(expected)));
  out.resize(startSize + frames * 2);
  return true;
}

}  // namespace vxl::platform
