#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kob::object_tracking {

// 16 levels each of Y, U and V. A window fills about a hundred of the bins, so the histogram knows
// which, and nothing ever walks all of them.
class colour_histogram {
 public:
  static constexpr int levels = 16;
  static constexpr int size = levels * levels * levels;

  // A pixel's bin is the sum of these two.
  static constexpr unsigned luma_bin(uint8_t y) { return y >> 4; }
  static constexpr unsigned chroma_bin(uint8_t u, uint8_t v) {
    return (u & 0xF0) | (v & 0xF0) << 4;
  }

  // To count: clear(), add to the bins of luma_bins_of() each chroma, and close().
  void clear();

  float* luma_bins_of(uint8_t u, uint8_t v) {
    const unsigned first = chroma_bin(u, v);
    has_chroma_[first / levels] = true;
    return &bins_[first];
  }

  // Replaces every count by `normalise(count)`.
  void close(auto normalise) {
    list_occupied();
    for (const uint16_t bin : occupied()) bins_[bin] = normalise(bins_[bin]);
  }

  float operator[](size_t bin) const { return bins_[bin]; }

  // The bins that are not 0, ascending.
  std::span<const uint16_t> occupied() const { return {occupied_.data(), num_occupied_}; }

 private:
  void list_occupied();

  std::array<float, size> bins_{};
  std::array<bool, size / levels> has_chroma_{};
  std::array<uint16_t, size> occupied_{};
  size_t num_occupied_ = 0;
};

// 1 for equal normalised histograms, 0 for those without a common bin.
float get_bhattacharyya_coeff(const colour_histogram& p, const colour_histogram& q);

}  // namespace kob::object_tracking
