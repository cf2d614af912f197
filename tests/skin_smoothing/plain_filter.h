// Skin smoothing a value at a time, sharing no code with the engine: the oracle of its kernels.
#pragma once

#include <vector>

#include "tests/support/picture.h"

namespace kob::test::plain {

// A small array of numbers whose every access is checked.
template <typename T>
struct grid {
  grid(int width, int height) : width(width), height(height), values(size_t{1} * width * height) {}

  template <typename From>
  explicit grid(plane<From> from) : grid(from.width, from.height) {
    for (int y = 0; y < height; ++y) std::copy_n(from.row(y), width, values.begin() + y * width);
  }

  T& operator()(int x, int y) { return values.at(y * width + x); }
  T operator()(int x, int y) const { return values.at(y * width + x); }
  bool operator==(const grid&) const = default;

  int width;
  int height;
  std::vector<T> values;
};

grid<int> box_filter(const grid<int>& map, int radius);
grid<int> skin_map(const picture& input, int radius);

// What the input becomes when `windows`, taken exactly as they are, are filtered and blended in.
picture filter_and_blend(const picture& input, const grid<int>& skin,
                         const std::vector<kob_rect>& windows, float sigma_s, float sigma_r);

}  // namespace kob::test::plain
