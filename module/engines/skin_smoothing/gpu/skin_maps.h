// Skin maps from the skin-colour table, worked out at full, half or quarter size and brought to the
// picture's. `radius` is the box filter's at the working size, and may be 0. A picture too small to
// have that size shows no skin.
#pragma once

#include "module/engines/skin_smoothing/gpu/context.h"

namespace kob::skin_smoothing {

// At half size.
int skinsmoother_skinmap_rgb_cpu(const packed_buffer_t& image, int radius, packed_buffer_t& map);

// At quarter size, into the context's map.
int skinsmoother_skinmap_rgb_gpu(const packed_buffer_t& image, int radius, gpk_context_t& context);

int skinsmoother_skinmap_nv12_cpu(const nv12_buffer_t& frame, int radius, packed_buffer_t& map);
int skinsmoother_skinmap_nv12_half_cpu(const nv12_buffer_t& frame, int radius,
                                       packed_buffer_t& map);

// At quarter size, into the context's map. The settings say whether the GPU enlarges it.
int skinsmoother_skinmap_nv12_gpu(const nv12_buffer_t& frame, int radius, gpk_context_t& context,
                                  const skinsmoother_settings_t& settings);

// Enlarges a quarter map that was built with the device into the context's map, bilinearly.
int skinsmoother_upscale_skinmap(const packed_buffer_t& quarter, gpk_context_t& context);

}  // namespace kob::skin_smoothing
