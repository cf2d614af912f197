/*
 * Takes an RGB image through skin map, smoothing and blend, one after the other. The map is left
 * in the context and the smoothed image in the output, where the blend combines it with the input.
 * A failing stage ends the chain, and its status becomes the caller's error code.
 */
#include <cmath>

#include "module/engines/skin_smoothing/filter/domain_transform.h"
#include "module/engines/skin_smoothing/gpu/blend_stages.h"
#include "module/engines/skin_smoothing/gpu/domain_transform.h"
#include "module/engines/skin_smoothing/gpu/pipelines.h"
#include "module/engines/skin_smoothing/gpu/skin_maps.h"
#include "module/engines/skin_smoothing/gpu/status.h"
#include "module/engines/skin_smoothing/sigmas.h"

namespace kob::skin_smoothing {
namespace {

// Holds references for the length of one run, so it must not outlive the arguments of
// skinsmoother_run_image.
struct image_run {
  const packed_buffer_t& input;
  packed_buffer_t& output;
  gpk_context_t& context;
  const skinsmoother_settings_t& settings;
  float sigma_s;
  float sigma_r;

  int map_skin() const {
    // Truncated to a whole number: a sigma_s of 10 gives 4.47 and so a radius of 4.
    const auto radius = static_cast<int>(std::sqrt(2 * sigma_s));
    return settings.skinmap_method == skinmap_method_t::quarter_on_gpu
               ? skinsmoother_skinmap_rgb_gpu(input, radius, context)
               : skinsmoother_skinmap_rgb_cpu(input, radius, context.pSkinMap);
  }

  int smooth() const {
    switch (settings.smoothing_method) {
      case smoothing_method_t::cpu:
        return domain_transform_rgb_cpu(input.view(), input.view(), sigma_s, sigma_r,
                                        output.view());
      case smoothing_method_t::gpu:
        // `output` is not passed on, because the context's output surface was prepared over it.
        // The call waits for its passes, so the blend starts from a finished image.
        return domain_transform_rgb_gpu(input, sigma_s, sigma_r, context);
      // Without smoothing the output keeps what it held, and a blend by map works on that.
      default: return QD_SUCCESS;
    }
  }

  int blend() const {
    // Showing the map has no form for RGB, so that mode leaves the smoothed image as it is, just
    // as `none` does.
    if (settings.blend_mode != blend_mode_t::by_map) return QD_SUCCESS;
    if (settings.blend_method == blend_method_t::gpu) return skinsmoother_blend_rgb_gpu(context);
    skinsmoother_blend_rgb_cpu(input, context.pSkinMap, output);
    return QD_SUCCESS;
  }

  int all_stages() const {
    KOB_PASS(map_skin());
    KOB_PASS(smooth());
    return blend();
  }
};

}  // namespace

kob_err skinsmoother_run_image(const packed_buffer_t& input, int strength, packed_buffer_t& output,
                               gpk_context_t& context, const skinsmoother_settings_t& settings) {
  // Must come first, as the GPU stages dereference the context's kernels and units without
  // checking them.
  if (settings.lacks_resources()) return kob_err_general;
  const image_run run = {input,
                         output,
                         context,
                         settings,
                         sigma_s_of(input.cols, input.rows),
                         rgb_sigma_r_of(strength)};
  return result_code_of(run.all_stages());
}

}  // namespace kob::skin_smoothing
