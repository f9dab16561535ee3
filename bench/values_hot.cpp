// The demo's hot value operations: drawing a random number, appending and
// removing records of a large array, and growing a text byte by byte.

#include <benchmark/benchmark.h>

#include <vxl/values.h>

#include "values/random.h"

namespace {

struct Glyph {  // the size of the demo's falling-glyph record
  double x = 0;
  double y = 0;
  double speed = 0;
  double maxSpeed = 3;
  double acceleration = 0;
  double frame = 0;
};

void randomRangeValue(benchmark::State& state) {
  vxl::seedRandomGenerator(1);
  for (auto _ : state) benchmark::DoNotOptimize(vxl::randomRange(12));
}
BENCHMARK(randomRangeValue);

vxl::ValueArray<Glyph> glyphArray(int32_t count) {
  vxl::ValueArray<Glyph> glyphs;
  for (int32_t n = 0; n < count; ++n) vxl::appendElement(glyphs, Glyph{1, 2, 0, 3, 1, static_cast<double>(n)});
  return glyphs;
}

// Both keep the array at 10,000 elements: one append, then one removal.
void recordAppendRemoveLast(benchmark::State& state) {
  auto glyphs = glyphArray(10000);
  for (auto _ : state) {
    vxl::appendElement(glyphs, Glyph{4, 5, 0, 3, 1, 7});
    vxl::removeElement(glyphs, -1);
  }
  benchmark::DoNotOptimize(glyphs.data);
}
BENCHMARK(recordAppendRemoveLast);

void recordAppendRemoveFirst(benchmark::State& state) {
  auto glyphs = glyphArray(10000);
  for (auto _ : state) {
    vxl::appendElement(glyphs, Glyph{4, 5, 0, 3, 1, 7});
    vxl::removeElement(glyphs, 0);  // the oldest glyph: every other one moves down
  }
  benchmark::DoNotOptimize(glyphs.data);
}
BENCHMARK(recordAppendRemoveFirst);

// Texts grow in 16-byte steps, so one append in sixteen reallocates; the text
// starts over every 1,024 bytes.
void textAppendOneByte(benchmark::State& state) {
  vxl::TextValue text;
  for (auto _ : state) {
    text.append("x");
    if (text.length == 1024) text.clear();
  }
  benchmark::DoNotOptimize(text.buffer);
}
BENCHMARK(textAppendOneByte);

}  // namespace
