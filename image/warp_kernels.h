// The two-point warp in 32-bit lanes.
#pragma once

#include "image/plane.h"
#include "image/similarity.h"

namespace kob {

// Whether warp_in_lanes() can do this warp. It can for the patches of any face in any photo.
bool fits_lanes(plane<const uint8_t> src, const similarity& transform, plane<uint8_t> dst,
                int pixel_step);

void warp_in_lanes(plane<const uint8_t> src, const similarity& transform, plane<uint8_t> dst,
                   int pixel_step);

}  // namespace kob
