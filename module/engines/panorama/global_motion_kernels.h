// The sums that detection compares shifts by.
#pragma once

#include <cstdint>

namespace kob::panorama {

// Of |a[i] - b[i]| over `count` bytes, which are all that is read.
int sum_of_absolute_differences(const uint8_t* a, const uint8_t* b, int count);

}  // namespace kob::panorama
