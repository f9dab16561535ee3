#include <vxl/value_array.h>

#include <cstddef>

#include "core/errors.h"

namespace vxl {

namespace array_detail {

void fail(int32_t code) { raiseRuntimeError(code); }

}  // namespace array_detail

namespace {

bool ordersBefore(const TextValue& a, const TextValue& b, TextOrder order) {
  return order ? order(a, b) < 0 : compare(a, b) < 0;
}

}  // namespace

void sortTextRange(TextValue* first, TextValue* last, TextOrder order) {
  if (!first || !last) return;
  // Quicksort around the range's last text. The smaller side is sorted by
  // recursion and the larger one by the loop, so already sorted input cannot
  // exhaust the stack. The scans stop at the range's ends even when the
  // order is inconsistent.
  std::ptrdiff_t low = 0, high = last - first;
  while (low < high) {
    std::ptrdiff_t i = low, j = high;
    TextValue pivot(first[high]);
    while (i <= j) {
      while (i < high && ordersBefore(first[i], pivot, order)) ++i;
      while (j > low && ordersBefore(pivot, first[j], order)) --j;
      if (i > j) break;
      std::swap(first[i], first[j]);
      ++i;
      --j;
    }
    if (j - low < high - i) {
      if (low < j) sortTextRange(first + low, first + j, order);
      low = i;
    } else {
      if (i < high) sortTextRange(first + i, first + high, order);
      high = j;
    }
  }
}

}  // namespace vxl
