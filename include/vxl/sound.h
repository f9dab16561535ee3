#pragma once
// Sound commands: WAV samples played on the sound device.
//
// Sounds are numbered 0 to 255 (larger numbers are taken as 255; negative
// ones do nothing). Each sound holds 1 to 4 copies, so that it can overlap
// itself. A play returns a channel, sound x 256 + copy, that can be asked
// whether it is still playing. Without an audio device every load leaves its
// sound empty and every play returns -1. Loaders never end the program.
// Integer parameters arrive as doubles and are truncated toward zero.

#include <vxl/text_value.h>

namespace vxl {

// Loads a WAV file (PCM of 8, 16, 24 or 32 bits, or 32-bit float; any rate
// from 100 to 200,000 frames per second; more than two channels play their
// first two) into a sound with `copies` copies, clamped to 1..4. Whatever
// the sound held before is stopped and released first. True when loaded; on
// failure the sound is left empty.
bool loadSound(const TextValue& file, double sound, double copies);

// Plays a sound once from its start. `pan` -1 (left only) .. 1 (right only),
// `volume` 0 (silent) .. 1 (full); both are clamped, and the volume is
// taken in whole hundredths. The copy used is the one of the last play when
// it has finished, else the next one, restarted if it is still playing; a
// sound of one copy that is still playing is not played again. Returns the
// channel, or -1 when nothing was played.
double playSound(double sound, double pan, double volume);

// True while the copy a channel names is playing.
bool soundPlaying(double channel);

// Stops every copy of every sound and rewinds it to its start.
void stopAllSounds();

}  // namespace vxl
