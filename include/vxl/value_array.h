#pragma once
// Dynamic arrays of one to four dimensions with bounds-checked access.
// ValueArray<T> holds numbers, integers, bytes, TextValues or user records;
// NumberArray and IntArray are the compact forms runtime commands take, with
// a small in-place buffer. Elements are stored with the first index varying
// fastest. Misuse is fatal: runtime error 9 for a bad index, 8 for a bad
// append or remove, 7 when no storage can be had.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include <vxl/text_value.h>

namespace vxl {

namespace array_detail {

constexpr int32_t errorNoStorage = 7;
constexpr int32_t errorBadAppendOrRemove = 8;
constexpr int32_t errorBadIndex = 9;

// Ends the program with the given runtime error.
[[noreturn]] void fail(int32_t code);

// Element count of a shape, max(d1, 0) x max(d2, 1) x max(d3, 1) x max(d4, 1);
// runtime error 7 when it exceeds what the 32-bit capacity can hold.
inline int64_t elementCount(int32_t d1, int32_t d2, int32_t d3, int32_t d4) {
  constexpr int64_t limit = std::numeric_limits<int32_t>::max() - 64;
  int64_t n = std::max(d1, 0);
  for (int32_t d : {d2, d3, d4}) {
    n *= std::max(d, 1);
    if (n > limit) fail(errorNoStorage);
  }
  return n;
}

inline int32_t wrappedProduct(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace array_detail

template <typename T>
struct ValueArray {
  using Element = T;

  // Layout relied on by compiled user programs: do not reorder.
  T* data = nullptr;
  int32_t stride1 = 0;  // size of dimension 1
  int32_t stride2 = 0;  // sizes of dimensions 1 and 2 multiplied
  int32_t stride3 = 0;  // sizes of dimensions 1 to 3 multiplied
  int32_t dims[4] = {0, 0, 0, 0};
  int32_t dimCount = 0;
  int32_t capacity = 0;

  ValueArray() = default;
  ValueArray(const ValueArray& other) { copyContents(other); }
  ValueArray(ValueArray&& other) noexcept { takeFrom(other); }
  ValueArray& operator=(const ValueArray& other) {
    if (this != &other) {
      ValueArray copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  ValueArray& operator=(ValueArray&& other) noexcept {
    if (this != &other) {
      delete[] data;
      takeFrom(other);
    }
    return *this;
  }
  ~ValueArray() { delete[] data; }

  T& operator()(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0);

  // Storage steps of 64 elements: always more than n.
  static int64_t wantedFor(int64_t n) { return (n & ~int64_t{63}) + 64; }

  // Storage for n elements, all at their initial value; reuses a block that
  // is large enough unless fresh is set.
  void prepareStorage(int64_t n, bool fresh) {
    int64_t wanted = wantedFor(n);
    if (capacity < wanted || fresh) {
      T* block = new (std::nothrow) T[wanted]();
      if (!block) array_detail::fail(array_detail::errorNoStorage);
      delete[] data;
      data = block;
      capacity = static_cast<int32_t>(wanted);
    } else {
      std::fill(data, data + wanted, T{});
    }
  }

 private:
  void takeFrom(ValueArray& other) noexcept {
    data = std::exchange(other.data, nullptr);
    stride1 = std::exchange(other.stride1, 0);
    stride2 = std::exchange(other.stride2, 0);
    stride3 = std::exchange(other.stride3, 0);
    for (int m = 0; m < 4; ++m) dims[m] = std::exchange(other.dims[m], 0);
    dimCount = std::exchange(other.dimCount, 0);
    capacity = std::exchange(other.capacity, 0);
  }
  void copyContents(const ValueArray& other);
};

// Compact arrays for runtime commands: up to InPlaceLimit elements live in
// the in-place buffer, larger ones in heap blocks of multiples of 8.
template <typename T, int32_t InPlaceLimit>
struct CompactArray {
  using Element = T;

  // Layout relied on by compiled user programs: do not reorder.
  T* data = inPlace;
  alignas(8) T inPlace[16] = {};
  int32_t stride1 = 0;
  int32_t stride2 = 0;
  int32_t stride3 = 0;
  int32_t dims[4] = {0, 0, 0, 0};
  int32_t dimCount = 0;
  int32_t capacity = 0;

  CompactArray() = default;
  CompactArray(const CompactArray& other);
  CompactArray(CompactArray&& other) noexcept { takeFrom(other); }
  CompactArray& operator=(const CompactArray& other);
  CompactArray& operator=(CompactArray&& other) noexcept {
    if (this != &other) {
      releaseHeap();
      takeFrom(other);
    }
    return *this;
  }
  ~CompactArray() { releaseHeap(); }

  T& operator()(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0);

  static int64_t wantedFor(int64_t n) { return (n & ~int64_t{7}) + 8; }

  // Storage for n elements, every element of the storage set to 0.
  void prepareStorage(int64_t n, bool fresh) {
    int64_t wanted = wantedFor(n);
    if (capacity < wanted || fresh) {
      T* block = inPlace;
      if (wanted > InPlaceLimit) {
        block = new (std::nothrow) T[wanted];
        if (!block) array_detail::fail(array_detail::errorNoStorage);
      }
      releaseHeap();
      data = block;
      capacity = static_cast<int32_t>(wanted);
    }
    std::fill(data, data + capacity, T{});
  }

 private:
  void releaseHeap() noexcept {
    if (data != inPlace) delete[] data;
    data = inPlace;
  }
  void takeFrom(CompactArray& other) noexcept {
    if (other.data == other.inPlace) {
      std::copy(other.inPlace, other.inPlace + 16, inPlace);
      data = inPlace;
    } else {
      data = std::exchange(other.data, other.inPlace);
    }
    stride1 = std::exchange(other.stride1, 0);
    stride2 = std::exchange(other.stride2, 0);
    stride3 = std::exchange(other.stride3, 0);
    for (int m = 0; m < 4; ++m) dims[m] = std::exchange(other.dims[m], 0);
    dimCount = std::exchange(other.dimCount, 0);
    capacity = std::exchange(other.capacity, 0);
  }
};

using NumberArray = CompactArray<double, 16>;
using IntArray = CompactArray<int32_t, 8>;

template <typename A>
concept RuntimeArray = requires(A& array) {
  typename A::Element;
  array.prepareStorage(int64_t{0}, true);
  A::wantedFor(int64_t{0});
};

namespace array_detail {

template <RuntimeArray A>
void setShape(A& array, int32_t d1, int32_t d2, int32_t d3, int32_t d4) {
  d1 = std::max(d1, 0);
  array.dims[0] = d1;
  array.dims[1] = d2;
  array.dims[2] = d3;
  array.dims[3] = d4;
  // Meaningful whenever every size is positive, since the product then fits
  // the storage; other shapes cannot be indexed beyond their first size.
  array.stride1 = d1;
  array.stride2 = wrappedProduct(array.stride1, d2);
  array.stride3 = wrappedProduct(array.stride2, d3);
  array.dimCount = d4 != 0 ? 4 : d3 != 0 ? 3 : d2 != 0 ? 2 : d1 > 0 ? 1 : 0;
}

template <RuntimeArray A>
bool hasNegativeSize(const A& array) {
  return array.dims[1] < 0 || array.dims[2] < 0 || array.dims[3] < 0;
}

template <RuntimeArray A>
int64_t flatPosition(const A& array, int32_t i, int32_t j, int32_t k, int32_t l) {
  return i + int64_t{j} * array.stride1 + int64_t{k} * array.stride2 +
         int64_t{l} * array.stride3;
}

// Index counts along dimensions 2 to 4 that reach distinct elements: after a
// size of 0 the strides are 0, so every further index names the same place.
template <RuntimeArray A>
void distinctIndexCounts(const A& array, int32_t counts[3]) {
  const int32_t strides[3] = {array.stride1, array.stride2, array.stride3};
  for (int m = 0; m < 3; ++m) counts[m] = strides[m] == 0 ? 1 : std::max(array.dims[m + 1], 1);
}

}  // namespace array_detail

// Sets the shape; every element returns to its initial value.
template <RuntimeArray A>
void dimension(A& array, int32_t d1, int32_t d2, int32_t d3, int32_t d4) {
  array.prepareStorage(array_detail::elementCount(d1, d2, d3, d4), d1 < 1);
  array_detail::setShape(array, d1, d2, d3, d4);
}

// Bounds-checked element access. A negative first index counts from the end;
// an index into a dimension of size 0 must be 0.
template <RuntimeArray A>
typename A::Element& elementAt(A& array, int32_t i, int32_t j, int32_t k, int32_t l) {
  using array_detail::fail;
  const int32_t* d = array.dims;
  if (i < 0) i += d[0];
  if ((i | j | k | l) < 0 || !array.data) fail(array_detail::errorBadIndex);
  if (i >= d[0] || (d[1] != 0 ? j >= d[1] : j != 0) || (d[2] != 0 ? k >= d[2] : k != 0) ||
      (d[3] != 0 ? l >= d[3] : l != 0))
    fail(array_detail::errorBadIndex);
  return array.data[array_detail::flatPosition(array, i, j, k, l)];
}

template <typename T>
T& ValueArray<T>::operator()(int32_t i, int32_t j, int32_t k, int32_t l) {
  return elementAt(*this, i, j, k, l);
}

template <typename T, int32_t InPlaceLimit>
T& CompactArray<T, InPlaceLimit>::operator()(int32_t i, int32_t j, int32_t k, int32_t l) {
  return elementAt(*this, i, j, k, l);
}

// Sets the shape keeping every element that lies inside both the old and the
// new shape; new elements start at their initial value. A first size below
// 1 empties the array but keeps its storage.
template <RuntimeArray A>
void redimension(A& array, int32_t d1, int32_t d2, int32_t d3, int32_t d4) {
  using T = typename A::Element;
  int32_t* old = array.dims;
  if (d1 < 1) {
    std::fill(old, old + 4, 0);
    array.stride1 = array.stride2 = array.stride3 = array.dimCount = 0;
    return;
  }
  bool oneDimensional = d2 == 0 && d3 == 0 && d4 == 0 && old[1] == 0 && old[2] == 0 && old[3] == 0;
  if (oneDimensional && array.data && A::wantedFor(d1) <= array.capacity) {
    // In place: the storage already has room, so only the elements entering
    // or leaving the shape change.
    T* from = array.data + std::min(old[0], d1);
    T* to = array.data + std::max(old[0], d1);
    std::fill(from, to, T{});
    array_detail::setShape(array, d1, 0, 0, 0);
    return;
  }
  A resized;
  dimension(resized, d1, d2, d3, d4);
  if (array.data && !array_detail::hasNegativeSize(array) && !array_detail::hasNegativeSize(resized)) {
    // Index ranges present in both shapes; a dimension of size 0 has only
    // index 0.
    int32_t keep[4];
    for (int m = 0; m < 4; ++m) {
      int32_t smaller = std::min(old[m], resized.dims[m]);
      keep[m] = (m > 0 && smaller == 0) ? 1 : smaller;
    }
    // Where the old shape names one place by several indices, that place is
    // read more than once and must not be moved out on the first read.
    int32_t distinct[3];
    array_detail::distinctIndexCounts(array, distinct);
    const bool shared = keep[1] > distinct[0] || keep[2] > distinct[1] || keep[3] > distinct[2];
    for (int32_t l = 0; l < keep[3]; ++l)
      for (int32_t k = 0; k < keep[2]; ++k)
        for (int32_t j = 0; j < keep[1]; ++j)
          for (int32_t i = 0; i < keep[0]; ++i) {
            T& from = array.data[array_detail::flatPosition(array, i, j, k, l)];
            T& to = resized.data[array_detail::flatPosition(resized, i, j, k, l)];
            if (shared)
              to = from;
            else
              to = std::move(from);
          }
  }
  array = std::move(resized);
}

// Grows a one-dimensional array by one element holding a copy of value.
template <RuntimeArray A>
void appendElement(A& array, const typename A::Element& value) {
  if (array.dims[1] != 0) array_detail::fail(array_detail::errorBadAppendOrRemove);
  if (array.dims[0] == std::numeric_limits<int32_t>::max()) array_detail::fail(array_detail::errorNoStorage);
  typename A::Element copy(value);  // value may live in the storage that moves
  redimension(array, array.dims[0] + 1, 0, 0, 0);
  elementAt(array, array.dims[0] - 1, 0, 0, 0) = std::move(copy);
}

// Removes element index of the first dimension (negative: from the end) and
// closes the gap; with more dimensions, every row along the first closes its
// gap.
template <RuntimeArray A>
void removeElement(A& array, int32_t index) {
  int32_t d1 = array.dims[0];
  if (index < 0) index += d1;
  if (index < 0 || index >= d1) array_detail::fail(array_detail::errorBadAppendOrRemove);
  if (!array_detail::hasNegativeSize(array)) {
    // Each distinct row once: shifting a row twice would lose an element.
    int32_t rows[3];
    array_detail::distinctIndexCounts(array, rows);
    for (int32_t l = 0; l < rows[2]; ++l)
      for (int32_t k = 0; k < rows[1]; ++k)
        for (int32_t j = 0; j < rows[0]; ++j) {
          auto* row = array.data + array_detail::flatPosition(array, 0, j, k, l);
          std::move(row + index + 1, row + d1, row + index);
        }
  }
  redimension(array, d1 - 1, array.dims[1], array.dims[2], array.dims[3]);
}

// Size of dimension n (0 is the first); 0 for any other n.
template <RuntimeArray A>
int32_t dimensionSize(const A& array, double n) {
  if (!(n > -1 && n < 4)) return 0;
  return array.dims[static_cast<int32_t>(n)];
}

// The array becomes one-dimensional holding count values.
template <typename T, int32_t L>
void fillFromValues(CompactArray<T, L>& array, int32_t count, const T* values) {
  dimension(array, count, 0, 0, 0);
  std::copy(values, values + std::max(count, 0), array.data);
}

template <typename T, int32_t L>
void fillFromValues(CompactArray<T, L>& array, std::type_identity_t<std::initializer_list<T>> values) {
  fillFromValues(array, static_cast<int32_t>(values.size()), values.begin());
}

// The array takes the source's shape and elements.
template <typename T, int32_t L>
void copyFrom(CompactArray<T, L>& array, const CompactArray<T, L>& source) {
  if (&array == &source) return;
  const int32_t* d = source.dims;
  dimension(array, d[0], d[1], d[2], d[3]);
  std::copy(source.data, source.data + array_detail::elementCount(d[0], d[1], d[2], d[3]),
            array.data);
}

template <typename T, int32_t L>
CompactArray<T, L>::CompactArray(const CompactArray& other) {
  copyFrom(*this, other);
}

template <typename T, int32_t L>
CompactArray<T, L>& CompactArray<T, L>::operator=(const CompactArray& other) {
  copyFrom(*this, other);
  return *this;
}

template <typename T>
void ValueArray<T>::copyContents(const ValueArray& other) {
  if (!other.data) return;
  const int32_t* d = other.dims;
  dimension(*this, d[0], d[1], d[2], d[3]);
  std::copy(other.data, other.data + array_detail::elementCount(d[0], d[1], d[2], d[3]), data);
}

// Orders two texts by the sign of its result.
using TextOrder = double (*)(const TextValue& a, const TextValue& b);

// Sorts first..last (both included, contiguous) ascending, by strcmp or by
// the given order.
void sortTextRange(TextValue* first, TextValue* last, TextOrder order = nullptr);

}  // namespace vxl
