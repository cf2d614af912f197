#pragma once

#include "image/plane.h"

namespace kob::object_tracking {

inline constexpr int num_colour_levels = 16;

// Adds each pixel to the counts of its Y, its U and its V level, which follow each other in
// `counts`. The planes have the same even width; a row of U, V pairs serves `luma_rows`, 1 or 2.
void count_levels(plane<const uint8_t> luma, plane<const uint8_t> chroma, int luma_rows,
                  int32_t* counts);

}  // namespace kob::object_tracking
