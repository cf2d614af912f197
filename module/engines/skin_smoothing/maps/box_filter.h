// The box filter: each pixel becomes the mean, halves rounded up, of the square of 2 × radius + 1
// pixels around it, clipped to the map on every side.
//
// `dst` has the size of `src` and may be `src`. Padding is neither read nor written, and a failure
// writes nothing.
#pragma once

#include "image/plane.h"
#include "kob/types.h"

namespace kob::skin_smoothing {

// kob_err_invalid_argument for a radius below 1; kob_err_nomem. Both are logged.
kob_err average_filter_sse(plane<const uint8_t> src, int radius, plane<uint8_t> dst);

// Takes a radius of 0 too. Answers 0, or logs and answers −1 when memory ran out.
int average_filter_map(plane<const uint8_t> src, int radius, plane<uint8_t> dst);

}  // namespace kob::skin_smoothing
