// The two-point similarity warp.
#pragma once

#include "image/plane.h"
#include "image/similarity.h"

namespace kob {

// Fills `dst` with bilinear samples of `src` at the transform's positions; 0 outside the source.
// The pixels of a source row lie `pixel_step` bytes apart, and `src.width` counts pixels. The
// positions fit 64 bits, as they do whenever the destination points lie in or near a patch.
void warp_by_2points_bilinear(plane<const uint8_t> src, const similarity& transform,
                              plane<uint8_t> dst, int pixel_step = 1);

}  // namespace kob
