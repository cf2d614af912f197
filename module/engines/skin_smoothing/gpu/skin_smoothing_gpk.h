// The GPU engine. It copies each picture into a buffer that the GPU sees, runs the pipeline for its
// kind, and copies the result back.
#pragma once

#include <optional>

#include "module/engines/skin_smoothing/gpu/context.h"
#include "module/engines/skin_smoothing/skin_smoothing.h"

namespace kob::skin_smoothing {

class skin_smoothing_gpk_t final : public skin_smoothing_t {
 public:
  explicit skin_smoothing_gpk_t(const skinsmoother_settings_t& settings = {});

  // Keeps everything: the buffers go when the size or format changes, or a run fails.
  kob_err reset() override { return kob_success; }

  // Smooths the whole picture, whatever the rectangles. The two may share their pixels.
  kob_err run(const kob_image& input_image, int32_t num_rois, const kob_rect* rois,
              const kob_image& result_image) override;

  bool is_valid() const override { return gpkObj.has_value(); }

 private:
  static constexpr const char* log_class = "skin_smoothing_gpk_t";

  kob_err check_and_smooth(const kob_image& input_image, int32_t num_rois,
                           const kob_image& result_image);
  kob_err smooth_preview(const kob_image& input_image, const kob_image& result_image);
  kob_err smooth_image(const kob_image& input_image, const kob_image& result_image);
  static void pass_edges_through(const kob_image& input_image, const kob_image& result_image);

  bool ensure_kernel_set(kernel_set_t wanted);
  kob_err prepare_gpk_context_with_size_preview(int width, int height);
  kob_err prepare_gpk_context_with_size_image(int width, int height);

  // Drops all that belongs to a size, and renews the task.
  kob_err free_gpk_context();
  kob_err renew_task();

  skinsmoother_settings_t settings_;
  nv12_buffer_t preview_input;
  nv12_buffer_t preview_output;
  packed_buffer_t image_input;
  packed_buffer_t image_output;
  std::optional<gpk_context_t> gpkObj;  // ends before the buffers under its surfaces
};

}  // namespace kob::skin_smoothing
