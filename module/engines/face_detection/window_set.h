#pragma once

#include <bit>

#include "image/plane.h"

namespace kob::face_detection {

// A set of positions on a grid, one bit each, the leftmost in the lowest bit of a row's first word.
class window_set {
 public:
  static constexpr int word_bits = 64;
  static constexpr uint64_t even_bits = 0x5555'5555'5555'5555;

  // Each of these gives the set a grid and its members; false when memory ran out.
  [[nodiscard]] bool make_empty(int width, int height);
  [[nodiscard]] bool make_full(int width, int height);
  [[nodiscard]] bool make_copy(const window_set& other);

  // The positions whose column and row are both even.
  [[nodiscard]] bool make_even(int width, int height);

  // Position (2x, 2y) for each (x, y) of `half`, whose grid is half as large, rounded up.
  [[nodiscard]] bool make_doubled(const window_set& half, int width, int height);

  // Adds the eight neighbours of every member. The members' columns and rows are even.
  void add_neighbours();

  void insert(int x, int y) { words().at(x / word_bits, y) |= uint64_t{1} << x % word_bits; }

  // False outside the grid.
  bool contains(int x, int y) const {
    return x >= 0 && x < width_ && y >= 0 && y < height() &&
           (words().at(x / word_bits, y) >> x % word_bits & 1) != 0;
  }

  bool empty() const;

  // Calls `visit(x)` for the members of a row, from the left.
  void for_each_in_row(int y, auto visit) const {
    for (int i = 0; i < words_.width(); ++i) {
      for (uint64_t word = words().at(i, y); word != 0; word &= word - 1) {
        visit(i * word_bits + std::countr_zero(word));
      }
    }
  }

  int width() const { return width_; }
  int height() const { return words_.height(); }
  plane<uint64_t> words() { return words_.view(); }
  plane<const uint64_t> words() const { return words_.view(); }

 private:
  [[nodiscard]] bool allocate(int width, int height);
  std::span<uint64_t> all_words();
  void fill_row(int y, uint64_t pattern);
  void trim_row(int y);

  int width_ = 0;
  plane_buffer<uint64_t> words_;
};

}  // namespace kob::face_detection
