// Views of two-dimensional arrays, and an array that owns its values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/buffer.h"
#include "core/geometry.h"

namespace kob {

// `width` and `stride` count values of T. A view owns nothing and is passed by value.
template <typename T>
struct plane {
  T* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  T* row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
  T& at(int x, int y) const { return row(y)[x]; }
  bool empty() const { return width <= 0 || height <= 0; }
  kob_rect bounds() const { return {0, 0, width, height}; }

  // `area` lies within the bounds.
  plane cropped(const kob_rect& area) const {
    return {row(area.top) + area.left, rect_width(area), rect_height(area), stride};
  }

  operator plane<const T>() const { return {data, width, height, stride}; }
  bool operator==(const plane&) const = default;
};

template <typename T>
void fill_plane(plane<T> dst, std::type_identity_t<T> value) {
  for (int y = 0; y < dst.height; ++y) std::fill_n(dst.row(y), dst.width, value);
}

// `dst` is at least as large as `src`.
template <typename T>
void copy_plane(plane<const std::type_identity_t<T>> src, plane<T> dst) {
  if (src.empty()) return;
  for (int y = 0; y < src.height; ++y) std::memmove(dst.row(y), src.row(y), src.width * sizeof(T));
}

// A work plane that keeps its storage from one size to the next.
template <typename T>
class plane_buffer {
 public:
  // Rows are packed unless a larger stride is given. The values are unspecified. False, and
  // empty, when memory ran out.
  [[nodiscard]] bool allocate(int width, int height, int stride = 0) {
    stride = std::max(stride, width);
    const bool allocated = values_.allocate(static_cast<uint64_t>(stride) * height);
    width_ = allocated ? width : 0;
    height_ = allocated ? height : 0;
    stride_ = allocated ? stride : 0;
    return allocated;
  }

  void release() { *this = {}; }

  int width() const { return width_; }
  int height() const { return height_; }
  plane<T> view() { return {values_.data(), width_, height_, stride_}; }
  plane<const T> view() const { return {values_.data(), width_, height_, stride_}; }

 private:
  buffer<T> values_;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
};

}  // namespace kob
