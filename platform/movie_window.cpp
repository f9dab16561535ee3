/*
 * Shows movie frames in a borderless SDL window and plays movie sound through an SDL audio device,
 * both handed out as opaque pointers. Frames are borrowed RGBA buffers stretched onto the window
 * surface, and the sound handle carries a device id that is opened, fed, cleared and closed.
 */
#include "platform/movie_window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace vxl::platform {

void* createMovieWindow(int width, int height) {
  // Sizes below 1 become 1, so a zero or negative size still makes a window.
  SDL_Window* window =
      SDL_CreateWindow("Vexlang movie", 0, 0, std::max(width, 1), std::max(height, 1),
                       SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_SHOWN);
  return window;
}

void showMovieFrame(void* window, const uint8_t* rgba, int width, int height) {
  auto* w = static_cast<SDL_Window*>(window);
  if (!w || !rgba) return;
  SDL_Surface* target = SDL_GetWindowSurface(w);
  if (!target) return;
  // The surface wraps the caller's pixels without copying them, with a row pitch of width * 4
  // bytes, and freeing it below leaves that buffer alone.
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
  if (!picture) return;
  SDL_BlitScaled(picture, nullptr, target, nullptr);
  SDL_FreeSurface(picture);
  SDL_UpdateWindowSurface(w);
}

void destroyMovieWindow(void* window) {
  if (window) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void* openMovieSound() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 2048;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // An SDL device opens paused; unpausing here lets queued samples play as soon as they arrive.
  SDL_PauseAudioDevice(device, 0);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(device));
}

void queueMovieSound(void* sound, const int16_t* samples, size_t count, double volume) {
  if (!sound || count == 0) return;
  const auto device = static_cast<SDL_AudioDeviceID>(reinterpret_cast<uintptr_t>(sound));
  std::vector<int16_t> scaled(samples, samples + count);
  const double v = std::clamp(volume, 0.0, 1.0);
  // At volume 0.5 a sample of 1000 becomes 500; a volume of 1 or more is sent unscaled.
  if (v < 1.0)
    for (int16_t& s : scaled) s = static_cast<int16_t>(s * v);
  SDL_QueueAudio(device, scaled.data(), static_cast<Uint32>(count * sizeof(int16_t)));
}

void clearMovieSound(void* sound) {
  if (sound) SDL_ClearQueuedAudio(static_cast<SDL_AudioDeviceID>(reinterpret_cast<uintptr_t>(sound)));
}

void closeMovieSound(void* sound) {
  if (!sound) return;
  SDL_CloseAudioDevice(static_cast<SDL_AudioDeviceID>(reinterpret_cast<uintptr_t>(sound)));
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace vxl::platform
