// The filter's work image: Q6 samples, each row holding one channel after the other.
#pragma once

#include "image/plane.h"

namespace kob::skin_smoothing {

inline constexpr int colour_channels = 3;  // R, G and B: alpha is never filtered

struct sample_row {
  int16_t* first;  // of channel 0
  int width;
  int channels;
  ptrdiff_t channel_step;

  int16_t* channel(int c) const { return first + c * channel_step; }
};

struct sample_planes {
  plane<int16_t> first;  // channel 0
  int channels;
  ptrdiff_t channel_step;

  sample_row row(int y) const { return {first.row(y), first.width, channels, channel_step}; }

  sample_planes cropped(const kob_rect& area) const {
    return {first.cropped(area), channels, channel_step};
  }
};

class sample_buffer {
 public:
  // The samples are unspecified. False when memory ran out.
  [[nodiscard]] bool allocate(int width, int height, int channels) {
    // An odd number of cache lines spreads the rows of a strip over all of the cache's sets.
    constexpr int line = block_alignment / sizeof(int16_t);
    const int64_t step = int64_t{divide_rounding_up(width, line) | 1} * line;
    if (step * channels > INT32_MAX || !samples_.allocate(step * channels * height)) return false;
    view_ = {{samples_.data(), width, height, static_cast<int>(step * channels)},
             channels,
             static_cast<ptrdiff_t>(step)};
    return true;
  }

  sample_planes view() const { return view_; }

 private:
  buffer<int16_t> samples_;
  sample_planes view_{};
};

}  // namespace kob::skin_smoothing
