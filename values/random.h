#pragma once
// The runtime's pseudo-random generator: ISAAC with a 256-word state, of
// which every value runs a whole generation pass and hands out word 0.

#include <cstdint>

namespace vxl {

struct RandomGenerator {
  uint32_t results[256] = {};  // the block of the last pass; word 0 is handed out
  uint32_t stateWords[256] = {};
  uint32_t accA = 0;  // accumulator
  uint32_t accB = 0;  // last result
  uint32_t counter = 0;
};

// Folds seed into the state. The previous results block takes part, so the
// same seed repeats a sequence only from the same prior state.
void seedGenerator(RandomGenerator& generator, int32_t seed);
uint32_t nextRandomValue(RandomGenerator& generator);

// The runtime's one generator (main thread only); start-up seeds it with the
// frame clock's millisecond reading.
void seedRandomGenerator(int32_t seed);
RandomGenerator& runtimeRandomGenerator();

}  // namespace vxl
