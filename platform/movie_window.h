#pragma once
// The background movie's own window and the sound output of movies.

#include <cstddef>
#include <cstdint>

namespace vxl::platform {

// A borderless window of width x height at the top left of the desktop,
// shown; null when it cannot be made.
void* createMovieWindow(int width, int height);
// Shows an RGBA picture of width x height scaled to the window.
void showMovieFrame(void* window, const uint8_t* rgba, int width, int height);
void destroyMovieWindow(void* window);

// Sound output for one movie: 44,100 Hz stereo signed 16-bit. Null when the
// machine has no sound output.
void* openMovieSound();
// Queues samples (interleaved, `count` values) scaled by volume 0..1.
void queueMovieSound(void* sound, const int16_t* samples, size_t count, double volume);
void clearMovieSound(void* sound);  // drops what is queued
void closeMovieSound(void* sound);

}  // namespace vxl::platform
