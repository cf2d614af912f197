// The sums that detection compares shifts by.
#pragma once

#include "image/plane.h"

namespace kob::panorama {

// Of |a(x, y) - b(x, y)| over two planes of one size. A stride of 0 repeats the first row.
int sum_of_absolute_differences(plane<const uint8_t> a, plane<const uint8_t> b);

}  // namespace kob::panorama
