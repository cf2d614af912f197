// The costs of a seam.
#pragma once

#include "image/plane.h"

namespace kob::image_montage {

inline constexpr int32_t forbidden_cost = 65535;  // above any difference of grays
inline constexpr int32_t max_pixel_cost = 255 * 255 + forbidden_cost;
inline constexpr int cost_row_padding = 16;  // values on either side of a row: the widest vector

// For `count` pairs of rgba32 pixels.
void square_gray_differences(const uint8_t* a, const uint8_t* b, int count, int32_t* squares);

// Turns each cost into the total of the cheapest seam from the first row to it. The values just
// before and after each row become walls that are dearer than any total.
void accumulate_costs(plane<int32_t> costs);

}  // namespace kob::image_montage
