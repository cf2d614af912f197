// Skin map, smoothing and blend of one picture, each in the form that the settings choose.
//
// The context is prepared with the same settings for `input` and `output`, and `strength` is from 1
// to 10. The first stage that fails ends the run with kob_err_nomem or kob_err_general.
#pragma once

#include "kob/types.h"
#include "module/engines/skin_smoothing/gpu/context.h"

namespace kob::skin_smoothing {

kob_err skinsmoother_run_image(const packed_buffer_t& input, int strength, packed_buffer_t& output,
                               gpk_context_t& context, const skinsmoother_settings_t& settings);

// `half_resolution` overrides the settings' smoothing method.
kob_err skinsmoother_run_preview(const nv12_buffer_t& input, int strength, bool half_resolution,
                                 nv12_buffer_t& output, gpk_context_t& context,
                                 const skinsmoother_settings_t& settings);

}  // namespace kob::skin_smoothing
