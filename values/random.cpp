/*
 * Runs the runtime's pseudo-random generator and the commands that seed it and draw from it.
 * seedGenerator clears the counters, fills stateWords from 32 seeded mix rounds, folds the
 * previous results block and then stateWords back in, and runs one generationPass. nextRandomValue
 * runs a whole pass per call and hands out results[0]. One file-level generator serves seedRandom
 * and randomRange, and runtimeRandomGenerator gives other code a reference to it.
 */
#include "values/random.h"

#include <vxl/values.h>

#include "values/number_conversion.h"

namespace vxl {

namespace {

RandomGenerator generator;

// Each pass bumps counter and adds it into accB, then walks all 256 words. a is shifted in a
// pattern that repeats every four words and is added to the word half the state away. Each word is
// replaced through an indirect lookup, and the new b becomes that position's result.
void generationPass(RandomGenerator& g) {
  g.counter += 1;
  g.accB += g.counter;
  uint32_t a = g.accA, b = g.accB;
  uint32_t* m = g.stateWords;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t x = m[i];
    switch (i % 4) {
      case 0: a ^= a << 13; break;
      case 1: a ^= a >> 6; break;
      case 2: a ^= a << 2; break;
      case 3: a ^= a >> 16; break;
    }
    a += m[(i + 128) % 256];
    uint32_t y = m[(x >> 2) % 256] + a + b;
    m[i] = y;
    b = m[(y >> 10) % 256] + x;
    g.results[i] = b;
  }
  g.accA = a;
  g.accB = b;
}

void mix(uint32_t (&w)[8]) {
  uint32_t &a = w[0], &b = w[1], &c = w[2], &d = w[3], &e = w[4], &f = w[5], &g = w[6], &h = w[7];
  a ^= b << 11; d += a; b += c;
  b ^= c >> 2;  e += b; c += d;
  c ^= d << 8;  f += c; d += e;
  d ^= e >> 16; g += d; e += f;
  e ^= f << 10; h += e; f += g;
  f ^= g >> 4;  a += f; g += h;
  g ^= h << 8;  b += g; h += a;
  h ^= a >> 9;  c += h; a += b;
}

// Adds source[i..i+7] into the working words, mixes, and stores them at
// stateWords[i..i+7], for every block of eight.
void foldBlocks(RandomGenerator& g, const uint32_t* source, uint32_t (&w)[8]) {
  for (int i = 0; i < 256; i += 8) {
    for (int n = 0; n < 8; ++n) w[n] += source[i + n];
    mix(w);
    for (int n = 0; n < 8; ++n) g.stateWords[i + n] = w[n];
  }
}

}  // namespace

void seedGenerator(RandomGenerator& g, int32_t seed) {
  g.accA = g.accB = g.counter = 0;
  uint32_t w[8];
  // Every working word starts from the same constant; only the seed added into w[0] each round
  // sets one seeding apart from another.
  for (uint32_t& word : w) word = 0x9E3779B9u;
  for (int round = 0; round < 32; ++round) {
    w[0] += static_cast<uint32_t>(seed);
    mix(w);
    for (int n = 0; n < 8; ++n) g.stateWords[round * 8 + n] = w[n];
  }
  for (int round = 0; round < 4; ++round) mix(w);
  // Folds the previous results first, then the freshly built stateWords; each block of stateWords
  // is read and then overwritten in place.
  foldBlocks(g, g.results, w);
  foldBlocks(g, g.stateWords, w);
  generationPass(g);
}

uint32_t nextRandomValue(RandomGenerator& g) {
  generationPass(g);
  return g.results[0];
}

void seedRandomGenerator(int32_t seed) { seedGenerator(generator, seed); }

RandomGenerator& runtimeRandomGenerator() { return generator; }

void seedRandom(double seed) { seedRandomGenerator(integerArgument(seed)); }

int32_t randomRange(double nArgument) {
  int32_t n = integerArgument(nArgument);
  // Zero, negative and NaN arguments give 0 without advancing the generator.
  if (n <= 0) return 0;
  // The result lies in 0..n inclusive. The modulus n + 1 is computed unsigned, so n = INT32_MAX
  // gives 2147483648 without overflow. For n = 6, a draw of 20 gives 20 % 7 = 6.
  return static_cast<int32_t>(nextRandomValue(generator) % (static_cast<uint32_t>(n) + 1));
}

}  // namespace vxl
