// The domain transform on the CPU: one round of the recursive filter over a whole picture, stopped
// by the edges of a guide. The sigmas are positive.
//
// `dst` may be the pixels of `src` or `guide`; its padding is not written. The answer is 0, or −1
// with `dst` untouched.
#pragma once

#include "module/engines/skin_smoothing/views.h"

namespace kob::skin_smoothing {

// In fixed point, over three or four channels; a fourth is copied. Fails for want of memory, for
// unequal sizes, and when `src` and `dst` differ in their channels.
int domain_transform_rgb_cpu(packed_view<const uint8_t> src, packed_view<const uint8_t> guide,
                             float sigma_s, float sigma_r, packed_view<uint8_t> dst);

// In floating point, for frames of one size whose chroma covers every luma sample. Fails for want
// of memory.
int domain_transform_nv12_cpu(nv12_view<const uint8_t> src, nv12_view<const uint8_t> guide,
                              float sigma_s, float sigma_r, nv12_view<uint8_t> dst);

}  // namespace kob::skin_smoothing
