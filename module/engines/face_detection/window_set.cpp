/*
 * Builds and combines sets of grid positions held as rows of 64-bit words. Bits past the grid's
 * width in a row's last word are kept at zero, because the emptiness test and the walk over
 * members read whole words. Doubling a coarse set puts its members on even columns and rows, which
 * is what adding neighbours requires.
 */
#include "module/engines/face_detection/window_set.h"

#include <functional>
#include <numeric>

namespace kob::face_detection {
namespace {

// Bit i moves to bit 2i.
constexpr uint64_t spread(uint32_t half) {
  uint64_t word = half;
  // Each step shifts the upper half of every group up by its own width and masks off the stale
  // copy, for groups of 16 bits down to 1. In the last step 0b11 becomes 0b101.
  word = (word | word << 16) & 0x0000'FFFF'0000'FFFF;
  word = (word | word << 8) & 0x00FF'00FF'00FF'00FF;
  word = (word | word << 4) & 0x0F0F'0F0F'0F0F'0F0F;
  word = (word | word << 2) & 0x3333'3333'3333'3333;
  return (word | word << 1) & window_set::even_bits;
}

}  // namespace

bool window_set::allocate(int width, int height) {
  width_ = width;
  return words_.allocate(divide_rounding_up(width, word_bits), height);
}

std::span<uint64_t> window_set::all_words() { return {words().data, words().row(height())}; }

void window_set::trim_row(int y) {
  // A width of 70 takes two words with a surplus of 58, so the mask keeps the last word's low 6
  // bits.
  const int surplus = words_.width() * word_bits - width_;
  words().at(words_.width() - 1, y) &= ~uint64_t{0} >> surplus;
}

void window_set::fill_row(int y, uint64_t pattern) {
  std::fill_n(words().row(y), words_.width(), pattern);
  trim_row(y);
}

bool window_set::make_empty(int width, int height) {
  if (!allocate(width, height)) return false;
  std::ranges::fill(all_words(), 0);
  return true;
}

bool window_set::make_full(int width, int height) {
  if (!allocate(width, height)) return false;
  for (int y = 0; y < height; ++y) fill_row(y, ~uint64_t{0});
  return true;
}

bool window_set::make_copy(const window_set& other) {
  if (!allocate(other.width(), other.height())) return false;
  std::copy_n(other.words().data, all_words().size(), words().data);
  return true;
}

bool window_set::make_even(int width, int height) {
  if (!make_empty(width, height)) return false;
  for (int y = 0; y < height; y += 2) fill_row(y, even_bits);
  return true;
}

bool window_set::make_doubled(const window_set& half, int width, int height) {
  if (!make_empty(width, height)) return false;
  const plane<uint64_t> doubled = words();
  for (int y = 0; y < half.height(); ++y) {
    const uint64_t* from = half.words().row(y);
    uint64_t* to = doubled.row(2 * y);
    // Each half of a source word fills a whole word: column 35 is bit 3 of the upper half and
    // lands on bit 6 of word 1, column 70.
    for (int i = 0; i < doubled.width; ++i) to[i] = spread(from[i / 2] >> i % 2 * word_bits / 2);
  }
  return true;
}

void window_set::add_neighbours() {
  const plane<uint64_t> rows = words();
  for (int y = 0; y < rows.height; y += 2) {
    uint64_t* row = rows.row(y);
    for (int i = 0; i < rows.width; ++i) {
      // Still unwidened, as the loop runs left to right. Nothing is carried from the previous
      // word, whose bit 63 is an odd column and holds no member.
      const uint64_t next = i + 1 < rows.width ? row[i + 1] : 0;
      row[i] |= row[i] << 1 | row[i] >> 1 | next << (word_bits - 1);
    }
    trim_row(y);
  }
  // The even rows are already widened, so this brings in the diagonal neighbours as well. Odd rows
  // are overwritten, not added to.
  for (int y = 1; y < rows.height; y += 2) {
    const uint64_t* above = rows.row(y - 1);
    const uint64_t* below = y + 1 < rows.height ? rows.row(y + 1) : above;
    std::transform(above, above + rows.width, below, rows.row(y), std::bit_or());
  }
}

bool window_set::empty() const {
  return std::accumulate(words().data, words().row(height()), uint64_t{0}, std::bit_or()) == 0;
}

}  // namespace kob::face_detection
