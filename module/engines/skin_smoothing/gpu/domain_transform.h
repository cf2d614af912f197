// The domain transform on the GPU, from the context's input surface into its output surface. The
// context is prepared for the kind and size of `src`, the buffer under that input surface.
#pragma once

#include "module/engines/skin_smoothing/gpu/context.h"

namespace kob::skin_smoothing {

int domain_transform_rgb_gpu(const packed_buffer_t& src, float sigma_s, float sigma_r,
                             gpk_context_t& context);

// Only enqueues the passes, and leaves their events in the context: after a failure, those of the
// passes before it.
int domain_transform_nv12_gpu(const nv12_buffer_t& src, float sigma_s, float sigma_r,
                              gpk_context_t& context);

// Waits for those passes, if all are under way, and releases their events.
int finish_domain_transform_nv12_gpu(gpk_context_t& context);

}  // namespace kob::skin_smoothing
