// The 8-bit luma of an image in any format.
#pragma once

#include "image/layout.h"
#include "image/owned_image.h"

namespace kob {

// Fills `dst` with every `step_x`-th byte of every `step_y`-th row of `src`.
void sample_grayimage(plane<uint8_t> dst, plane<const uint8_t> src, int step_x, int step_y);

// Makes `gray_image` a gray record, with its stride spelled out, over the luma of a caller's image:
// in place for nv12, nv21 and gray, sampled into `gray_image_buffer` otherwise. Checks the record
// and logs nothing: kob_err_invalid_argument, kob_err_not_supported or kob_err_nomem.
kob_err fetch_gray_image(const kob_image& image, kob_image& gray_image,
                         owned_image& gray_image_buffer);

}  // namespace kob
