// The sums of a match score.
#pragma once

#include "image/plane.h"

namespace kob::panorama {

// This many bytes after each row must be readable. Their values do not count.
inline constexpr int kernel_overread = 64;

int64_t sum_pixels(plane<const uint8_t> pixels);

struct product_sums {
  int64_t aa = 0;
  int64_t bb = 0;
  int64_t ab = 0;
};

// Of two equally large planes less their means. The sums of each half row are shifted right
// before they are added.
product_sums sum_products(plane<const uint8_t> a, int mean_a, plane<const uint8_t> b, int mean_b,
                          int shift);

}  // namespace kob::panorama
