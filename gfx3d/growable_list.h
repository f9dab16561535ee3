#pragma once
// The growable list of the 3D engine: storage, a count and a capacity. When
// an element is added and count + 1 reaches the capacity, the capacity
// becomes 512 if that is enough, else the next multiple of 128 above
// count + 1. Loaders that know their sizes reserve in one step instead.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace vxl {

template <typename T>
class GrowableList {
 public:
  GrowableList() = default;
  GrowableList(GrowableList&& other) noexcept { *this = std::move(other); }
  GrowableList& operator=(GrowableList&& other) noexcept {
    items_ = std::move(other.items_);
    count_ = std::exchange(other.count_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }
  GrowableList(const GrowableList&) = delete;
  GrowableList& operator=(const GrowableList&) = delete;

  static int32_t grownCapacity(int32_t count) {
    return count + 1 < 512 ? 512 : 128 * ((count + 1) / 128 + 1);
  }

  T& append(T item) {
    if (count_ + 1 >= capacity_) moveTo(grownCapacity(count_));
    items_[count_] = std::move(item);
    return items_[count_++];
  }
  // Room for n elements in all, allocated once.
  void reserve(int32_t n) {
    if (n > capacity_) moveTo(n);
  }
  // n elements, the new ones value-initialised.
  void resize(int32_t n) {
    reserve(n);
    for (int32_t i = count_; i < n; ++i) items_[i] = T();
    for (int32_t i = n; i < count_; ++i) items_[i] = T();
    count_ = n;
  }
  // Count 0; the storage stays.
  void clear() {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (int32_t i = 0; i < count_; ++i) items_[i] = T();
    count_ = 0;
  }
  // Count 0 and the storage freed.
  void release() {
    items_.reset();
    count_ = capacity_ = 0;
  }

  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  bool empty() const { return count_ == 0; }
  T* data() { return items_.get(); }
  const T* data() const { return items_.get(); }
  T& operator[](int32_t i) { return items_[i]; }
  const T& operator[](int32_t i) const { return items_[i]; }
  T* begin() { return items_.get(); }
  T* end() { return items_.get() + count_; }
  const T* begin() const { return items_.get(); }
  const T* end() const { return items_.get() + count_; }

 private:
  void moveTo(int32_t capacity) {
    // Default-initialised: plain records are written before they are read.
    std::unique_ptr<T[]> grown(new T[capacity]);
    for (int32_t i = 0; i < count_; ++i) grown[i] = std::move(items_[i]);
    items_ = std::move(grown);
    capacity_ = capacity;
  }

  std::unique_ptr<T[]> items_;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace vxl
