// Sequences of shape changes on text and number arrays, including negative
// and zero sizes: every element stays inside the storage and texts stay
// well-formed. Operations that would end the program are skipped.

#include <cstdint>
#include <cstdlib>

#include <vxl/values.h>

namespace {

template <typename A>
bool validIndex(const A& a, int32_t i, int32_t j, int32_t k) {
  auto fits = [](int32_t index, int32_t size) { return size != 0 ? index < size : index == 0; };
  if (!a.data || i < 0 || j < 0 || k < 0) return false;
  return i < a.dims[0] && fits(j, a.dims[1]) && fits(k, a.dims[2]) && a.dims[3] == 0;
}

template <typename A, typename Store>
void run(A& a, const uint8_t* data, size_t size, Store store) {
  for (size_t p = 0; p + 4 <= size; p += 4) {
    int32_t x = static_cast<int8_t>(data[p + 1]) % 7;
    int32_t y = static_cast<int8_t>(data[p + 2]) % 4;
    int32_t z = static_cast<int8_t>(data[p + 3]) % 3;
    switch (data[p] % 5) {
      case 0: vxl::dimension(a, x, y, z, 0); break;
      case 1: vxl::redimension(a, x, y, z, 0); break;
      case 2:
        if (a.dims[1] == 0 && a.dims[0] < 200) vxl::appendElement(a, typename A::Element{});
        break;
      case 3:
        if (x >= -a.dims[0] && x < a.dims[0]) vxl::removeElement(a, x);
        break;
      case 4:
        if (validIndex(a, x, y, z)) store(vxl::elementAt(a, x, y, z, 0), data[p + 3]);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxl::ValueArray<vxl::TextValue> texts;
  run(texts, data, size, [](vxl::TextValue& t, uint8_t b) { t.append(static_cast<int32_t>(b)); });
  for (int32_t n = 0; n < texts.capacity; ++n)
    if (texts.data[n].buffer[texts.data[n].length] != 0) std::abort();
  vxl::IntArray ints;
  run(ints, data, size, [](int32_t& v, uint8_t b) { v = b; });
  return 0;
}
