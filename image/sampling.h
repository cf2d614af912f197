// Sampling with Q10 positions: their step, and the nearest-neighbour loop.
#pragma once

#include "image/plane.h"

namespace kob {

inline constexpr int resample_fraction_bits = 10;

// From one destination pixel's position in the source to the next one's.
constexpr int64_t resample_step(int64_t src_extent, int dst_extent) {
  return (src_extent << resample_fraction_bits) / dst_extent;
}

// Each sample (x, y) within `area` of `dst` takes source sample (x × step_x, y × step_y), which
// lies inside the source. A sample is `Bytes` long.
template <int Bytes = 1>
void sample_nearest(plane<uint8_t> dst, plane<const uint8_t> src, const kob_rect& area,
                    int64_t step_x, int64_t step_y) {
  for (int y = area.top; y < area.bottom; ++y) {
    const uint8_t* from = src.row(static_cast<int>(y * step_y >> resample_fraction_bits));
    uint8_t* to = dst.row(y);
    for (ptrdiff_t x = area.left, end = area.right; x < end; ++x) {
      std::memcpy(to + x * Bytes, from + (x * step_x >> resample_fraction_bits) * Bytes, Bytes);
    }
  }
}

}  // namespace kob
