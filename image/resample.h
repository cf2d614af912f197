// Scaling and cropping with Q10 positions: destination pixel i samples the source at
// i × ((source extent << 10) / destination extent).
//
// An empty source or destination is kob_err_invalid_argument, and nothing is written.
#pragma once

#include "image/plane.h"
#include "kob/image.h"

namespace kob {

kob_err resize_grayimage_nn(plane<uint8_t> dst, plane<const uint8_t> src);

kob_err resize_grayimage_bilinear(plane<uint8_t> dst, plane<const uint8_t> src);

// What lies outside the source becomes 0; so does everything when the rectangle is empty.
kob_err crop_resize_grayimage_nn(plane<const uint8_t> src, const kob_rect& crop_rect,
                                 plane<uint8_t> dst);

// Between sound rgba32 images (else kob_err_not_supported), leaving the alpha bytes of `dst` alone.
// A rectangle that leaves the source is kob_err_invalid_argument; an empty one repeats its corner.
kob_err crop_resize_image_bilinear(const kob_image& dst, const kob_image& src,
                                   const kob_rect& crop_rect);

}  // namespace kob
