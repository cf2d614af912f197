#pragma once

#include "module/engines/skin_smoothing/gpu/host_buffers.h"

namespace kob::skin_smoothing {

// Smooths a frame of half the size on the CPU and adds the change, enlarged, to the whole one: a
// quarter of the work, and the finest detail stays. `destination` has the size of `frame` and may
// be it; a failure leaves it as it was. A frame too small to halve is copied.
int skinsmoother_smooth_nv12_half(const nv12_buffer_t& frame, float sigma_r,
                                  nv12_buffer_t& destination);

}  // namespace kob::skin_smoothing
