#pragma once

#include <array>
#include <cstddef>
#include <utility>

namespace kob {

// A list whose longest length is known, so that adding to it cannot fail.
template <typename T, size_t Capacity>
class bounded_list {
 public:
  // The list is not full.
  void push_back(T value) { values_[size_++] = std::move(value); }

  void pop_back() { values_[--size_] = T(); }

  // The last value moves into the gap.
  void remove_unordered(size_t i) {
    std::swap(values_[i], values_[size_ - 1]);
    pop_back();
  }

  void truncate(size_t count) {
    while (size_ > count) pop_back();
  }

  void clear() { truncate(0); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T* begin() const { return values_.data(); }
  const T* end() const { return values_.data() + size_; }
  const T& operator[](size_t i) const { return values_[i]; }

 private:
  std::array<T, Capacity> values_{};
  size_t size_ = 0;
};

}  // namespace kob
