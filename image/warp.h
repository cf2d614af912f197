// The two-point similarity warp.
#pragma once

#include "image/plane.h"
#include "image/similarity.h"

namespace kob {

// Fills `dst` with bilinear samples of `src`, turned, scaled and moved so that `from` lands on
// `to`; 0 outside the source. The pixels of a source row lie `pixel_step` bytes apart, and
// `src.width` counts pixels. Fails as kob_image_warp_by_2points() does for its points.
kob_err warp_by_2points(plane<const uint8_t> src, point_pair from, plane<uint8_t> dst,
                        point_pair to, int pixel_step = 1);

// The same for a transform that needs no check: its destination points lie in or near a patch.
void warp_by_2points_bilinear(plane<const uint8_t> src, const similarity& transform,
                              plane<uint8_t> dst, int pixel_step = 1);

}  // namespace kob
