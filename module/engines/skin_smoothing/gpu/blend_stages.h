// The last stage: input and smoothed picture mixed by the skin map, in place of the smoothed one.
#pragma once

#include "module/engines/skin_smoothing/gpu/context.h"

namespace kob::skin_smoothing {

void skinsmoother_blend_rgb_cpu(const packed_buffer_t& input, const packed_buffer_t& map,
                                packed_buffer_t& smoothed);
void skinsmoother_blend_nv12_cpu(const nv12_buffer_t& input, const packed_buffer_t& map,
                                 nv12_buffer_t& smoothed);

// The same bytes, from the context's surfaces.
int skinsmoother_blend_rgb_gpu(gpk_context_t& context);
int skinsmoother_blend_nv12_gpu(gpk_context_t& context);

}  // namespace kob::skin_smoothing
