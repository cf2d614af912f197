// Integer BT.601 for one pixel: studio range for YUV, full range for gray.
#pragma once

#include <cstddef>

#include "core/arithmetic.h"

namespace kob {

inline constexpr uint8_t colourless = 128;  // as U and V

struct rgb {
  uint8_t r;
  uint8_t g;
  uint8_t b;
};

constexpr rgb rgb_at(const uint8_t* rgba_row, ptrdiff_t x) {
  return {rgba_row[4 * x], rgba_row[4 * x + 1], rgba_row[4 * x + 2]};
}

constexpr uint8_t luma_of(rgb c) { return ((66 * c.r + 128 * c.g + 25 * c.b + 128) >> 8) + 16; }
constexpr uint8_t u_of(rgb c) { return ((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8) + 128; }
constexpr uint8_t v_of(rgb c) { return ((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8) + 128; }
constexpr uint8_t gray_of(rgb c) { return (77 * c.r + 151 * c.g + 28 * c.b) >> 8; }

constexpr rgb rgb_of(int y, int u, int v) {
  return {saturate_to_byte((298 * y + 409 * v - 56992) >> 8),
          saturate_to_byte((298 * y - 100 * u - 208 * v + 34784) >> 8),
          saturate_to_byte((298 * y + 516 * u - 70688) >> 8)};
}

}  // namespace kob
