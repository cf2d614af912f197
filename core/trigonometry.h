// Integer trigonometry in whole degrees.
#pragma once

#include <cstdint>

namespace kob {

// The angle as 0..359.
constexpr int32_t reduce_degree(int64_t angle) {
  return static_cast<int32_t>((angle % 360 + 360) % 360);
}

int32_t cos_degree(int32_t angle);  // Q16
int32_t sin_degree(int32_t angle);  // Q16

// The direction of (x, y) as -180..180: exact, or one of the two neighbouring degrees. (0, 0) gives
// 90. Both are within ±2^52.
int32_t atan2_degree(int64_t y, int64_t x);

}  // namespace kob
