/*
 * Takes an NV12 frame through skin map, smoothing and blend, letting the CPU make the map while
 * the GPU smooths where the settings allow it. Smoothing may therefore be still under way when its
 * stage returns. The run always collects it before it looks at errors or blends, since the blend
 * needs both the map in the context and the finished output.
 */
#include <cmath>

#include "module/engines/skin_smoothing/filter/domain_transform.h"
#include "module/engines/skin_smoothing/gpu/blend_stages.h"
#include "module/engines/skin_smoothing/gpu/domain_transform.h"
#include "module/engines/skin_smoothing/gpu/half_resolution.h"
#include "module/engines/skin_smoothing/gpu/lumbo_map.h"
#include "module/engines/skin_smoothing/gpu/pipelines.h"
#include "module/engines/skin_smoothing/gpu/skin_maps.h"
#include "module/engines/skin_smoothing/gpu/status.h"
#include "module/engines/skin_smoothing/sigmas.h"

namespace kob::skin_smoothing {
namespace {

// The map becomes the brightness of a grey picture, so it must have the size of the frame.
void show_map(const packed_buffer_t& map, nv12_view<uint8_t> frame) {
  copy_plane(map.bytes(), frame.luma);
  fill_plane(frame.chroma, colourless);
}

struct preview_run {
  const nv12_buffer_t& input;
  nv12_buffer_t& output;
  gpk_context_t& context;
  const skinsmoother_settings_t& settings;
  bool half_resolution;
  float sigma_s;
  float sigma_r;

  int map_skin() const {
    // Truncated: a sigma_s of 10 gives 2.24 and so 2, while one below 2 gives 0, which stands for
    // no filtering.
    const auto radius = static_cast<int>(std::sqrt(0.5f * sigma_s));
    switch (settings.skinmap_method) {
      case skinmap_method_t::full:
        return skinsmoother_skinmap_nv12_cpu(input, radius, context.pSkinMap);
      case skinmap_method_t::half:
        return skinsmoother_skinmap_nv12_half_cpu(input, radius, context.pSkinMap);
      case skinmap_method_t::quarter:
      // Both share one function, which reads the method again to decide where the map is enlarged.
      case skinmap_method_t::quarter_on_gpu:
        return skinsmoother_skinmap_nv12_gpu(input, radius, context, settings);
      case skinmap_method_t::lumbo: return skinsmoother_skinmap_lumbo(input, context);
      default: return QD_SUCCESS;
    }
  }

  int start_smoothing() const {
    // Only sigma_r is passed, as the function works out a spatial sigma for the halved frame. It
    // runs on the CPU and is complete on return.
    if (half_resolution) return skinsmoother_smooth_nv12_half(input, sigma_r, output);
    switch (settings.smoothing_method) {
      case smoothing_method_t::cpu:
        return domain_transform_nv12_cpu(input.view(), input.view(), sigma_s, sigma_r,
                                         output.view());
      case smoothing_method_t::gpu:
        // Returns with the passes merely enqueued, so until all_stages has waited, the map stage
        // may read `input` but nothing may touch `output`.
        return domain_transform_nv12_gpu(input, sigma_s, sigma_r, context);
      default: return QD_SUCCESS;
    }
  }

  // A map that the GPU enlarges comes first. Any other is made while the GPU smooths.
  int map_and_start_smoothing() const {
    if (settings.skinmap_method == skinmap_method_t::quarter_on_gpu) {
      // Enlarging waits for its own kernel. Enqueued behind the smoothing passes, it would hold
      // the CPU up until those were done too.
      KOB_PASS(map_skin());
      return start_smoothing();
    }
    if (!half_resolution && settings.smoothing_method == smoothing_method_t::gpu) {
      kob_log_error("-------------------");
    }
    KOB_PASS(start_smoothing());
    return map_skin();
  }

  int blend() const {
    // Replaces the smoothed luma and chroma altogether. The next line then ends the stage, as this
    // mode is not by_map.
    if (settings.blend_mode == blend_mode_t::show_map) show_map(context.pSkinMap, output.view());
    if (settings.blend_mode != blend_mode_t::by_map) return QD_SUCCESS;
    if (settings.blend_method == blend_method_t::gpu) return skinsmoother_blend_nv12_gpu(context);
    skinsmoother_blend_nv12_cpu(input, context.pSkinMap, output);
    return QD_SUCCESS;
  }

  int all_stages() const {
    const int started = map_and_start_smoothing();
    // Has to precede both checks: leaving early would keep the GPU at work on buffers that the
    // caller may release, and would leave old events in the context. When the CPU has smoothed
    // there is no event, and this returns success at once.
    const int finished = finish_domain_transform_nv12_gpu(context);  // after a failure too
    // When both fail, the earlier stage's status is the one reported.
    KOB_PASS(started);
    KOB_PASS(finished);
    return blend();
  }
};

}  // namespace

kob_err skinsmoother_run_preview(const nv12_buffer_t& input, int strength, bool half_resolution,
                                 nv12_buffer_t& output, gpk_context_t& context,
                                 const skinsmoother_settings_t& settings) {
  if (settings.lacks_resources()) return kob_err_general;
  const preview_run run = {input,
                           output,
                           context,
                           settings,
                           half_resolution,
                           sigma_s_of(input.width, input.height),
                           yuv_sigma_r_of(strength)};
  return result_code_of(run.all_stages());
}

}  // namespace kob::skin_smoothing
