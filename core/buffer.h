// Arrays of plain values on the library's heap. Whatever may allocate returns false when memory
// ran out.
#pragma once

#include <algorithm>
#include <span>
#include <type_traits>
#include <utility>

#include "core/owned.h"

namespace kob {

// An array whose size is set as a whole. Its storage is aligned to `Alignment` bytes.
template <typename T, size_t Alignment = block_alignment>
class buffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  buffer() = default;
  buffer(buffer&& other) noexcept { swap(other); }
  buffer& operator=(buffer&& other) noexcept {
    swap(other);
    return *this;
  }

  // Makes the buffer `count` values long, keeping the storage when it is large enough. The values
  // are unspecified. After a failure the buffer is empty.
  [[nodiscard]] bool allocate(uint64_t count) {
    if (count > capacity_ || !values_) {
      release();
      if (count > PTRDIFF_MAX / sizeof(T)) return false;
      values_.reset(static_cast<T*>(kob_malloc_aligned(count * sizeof(T), Alignment)));
      if (!values_) return false;
      capacity_ = count;
    }
    size_ = count;
    return true;
  }

  [[nodiscard]] bool allocate(uint64_t count, const T& value) {
    if (!allocate(count)) return false;
    fill(value);
    return true;
  }

  void release() {
    values_.reset();
    size_ = capacity_ = 0;
  }

  void fill(const T& value) { std::fill(begin(), end(), value); }

  void swap(buffer& other) noexcept {
    std::swap(values_, other.values_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return values_.get(); }
  const T* data() const { return values_.get(); }
  T* begin() { return data(); }
  const T* begin() const { return data(); }
  T* end() { return data() + size_; }
  const T* end() const { return data() + size_; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }

 private:
  std::unique_ptr<T, block_deleter> values_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// An array that grows at its end by doubling. A failure leaves it as it was.
template <typename T>
class growing_array {
 public:
  growing_array() = default;
  growing_array(growing_array&& other) noexcept { *this = std::move(other); }
  growing_array& operator=(growing_array&& other) noexcept {
    storage_.swap(other.storage_);
    std::swap(size_, other.size_);
    return *this;
  }

  [[nodiscard]] bool reserve(uint64_t capacity) {
    if (capacity <= storage_.size()) return true;
    buffer<T> larger;
    if (!larger.allocate(capacity)) return false;
    std::copy(begin(), end(), larger.begin());
    storage_.swap(larger);
    return true;
  }

  [[nodiscard]] bool push_back(T value) {
    constexpr size_t first_capacity = 16;
    if (size_ == storage_.size() && !reserve(std::max(first_capacity, 2 * size_))) return false;
    storage_[size_++] = value;
    return true;
  }

  // These keep the storage.
  void erase(size_t i) { size_ = std::copy(begin() + i + 1, end(), begin() + i) - begin(); }
  void truncate(size_t count) { size_ = std::min(size_, count); }
  void clear() { size_ = 0; }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return storage_.data(); }
  const T* data() const { return storage_.data(); }
  T* begin() { return data(); }
  const T* begin() const { return data(); }
  T* end() { return data() + size_; }
  const T* end() const { return data() + size_; }
  T& operator[](size_t i) { return storage_[i]; }
  const T& operator[](size_t i) const { return storage_[i]; }

 private:
  buffer<T> storage_;
  size_t size_ = 0;
};

}  // namespace kob
