// The sums that detection compares shifts by.
#pragma once

#include <cstdint>

#include "image/plane.h"

namespace kob::panorama {

// Of |a(x, y) - b(x, y)| over two planes of one size. A stride of 0 repeats the first row. Once the
// sum reaches `limit`, it may stop there with a part of it that does.
int sum_of_absolute_differences(plane<const uint8_t> a, plane<const uint8_t> b,
                                int limit = INT32_MAX);

}  // namespace kob::panorama
