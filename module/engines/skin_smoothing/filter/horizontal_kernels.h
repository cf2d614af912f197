// The recursions along the rows.
#pragma once

#include "module/engines/skin_smoothing/filter/sample_planes.h"
#include "module/engines/skin_smoothing/views.h"

namespace kob::skin_smoothing {

// Rows are filtered side by side, one to a lane; this many fill the widest vector.
inline constexpr int strip_height = 32;
inline constexpr int tile_width = 16;  // pixels

// How many values of scratch memory filter_rows() needs.
constexpr uint64_t row_scratch_size(int width, int channels) {
  return (round_up<uint64_t>(width, tile_width) + 1) * (channels + 1) * strip_height;
}

// Turns `source` into samples and runs each row forwards and then backwards. A weight belongs to
// the step from the left neighbour. Two channels are U, V pairs: they take every other weight, and
// their own in both directions. `scratch` is aligned like a buffer.
void filter_rows(packed_view<const uint8_t> source, plane<const uint8_t> weights,
                 const sample_planes& filtered, int16_t* scratch);

}  // namespace kob::skin_smoothing
