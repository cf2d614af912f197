// Halving and enlarging of skin maps, frames and residuals. The grids meet at the top left corner.
// Every value of the destination is written, and none of its padding.
#pragma once

#include "module/engines/skin_smoothing/views.h"

namespace kob::skin_smoothing {

// Rounded 2 × 2 means. `dst` has half the size of `src`, rounded either way; a block that hangs
// over the edge takes the mean of what it covers.
void downsize_map_by_2(plane<const uint8_t> src, plane<uint8_t> dst);
void downsize_nv12_by_2(nv12_view<const uint8_t> src, nv12_view<uint8_t> dst);

// Rounded midpoints, first down the columns and then along the rows. `dst` has at least twice the
// size of `src` less one, and beyond that repeats its last row and column. An empty `src` gives 0.
void upsize_map_by_2(plane<const uint8_t> src, plane<uint8_t> dst);
inline constexpr auto& upsize_image_by_2_sse = upsize_map_by_2;  // as the skin detector knows it

// Likewise, with halves rounded away from zero.
void upsize_residual_by_2(nv12_view<const int16_t> src, nv12_view<int16_t> dst);

// Rounded quarter points, in the same order. `dst` has at least four times the size of `src` less
// four. Its rows stop a quarter short of the last source row; its columns reach the last one.
void upsize_map_by_4(plane<const uint8_t> src, plane<uint8_t> dst);

}  // namespace kob::skin_smoothing
