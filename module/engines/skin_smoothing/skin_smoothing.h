// The CPU engine, which is also the base of every other one.
#pragma once

#include "module/engines/skin_smoothing/filter/bilateral_filter_blender.h"
#include "module/engines/skin_smoothing/maps/skin_detector.h"

namespace kob::skin_smoothing {

struct skin_smoothing_param_t {
  int32_t default_strength = 5;
  int32_t strength = default_strength;
};

// Holds no memory until its first run.
class skin_smoothing_t {
 public:
  virtual ~skin_smoothing_t() = default;

  // Drops the work images.
  virtual kob_err reset();

  // The records are the caller's, unchecked. `rois` is NULL exactly when `num_rois` is 0.
  virtual kob_err run(const kob_image& input_image, int32_t num_rois, const kob_rect* rois,
                      const kob_image& result_image);

  // Whether construction succeeded.
  virtual bool is_valid() const { return true; }

  skin_smoothing_param_t get_parameters() const { return parameters_; }
  void set_parameters(const skin_smoothing_param_t& parameters) { parameters_ = parameters; }

 protected:
  // Whether these are two sound records that differ in nothing but their pixels.
  static bool is_sound_pair(const kob_image& input_image, const kob_image& result_image);

  // The run at strength 0, for such a pair.
  static kob_err copy_unchanged(const kob_image& input_image, const kob_image& result_image);

 private:
  static constexpr const char* log_class = "skin_smoothing_t";

  kob_err smooth(const kob_image& input_image, std::span<const kob_rect> rois,
                 const kob_image& result_image);

  skin_smoothing_param_t parameters_;
  skin_detector_t skin_detector_;
  bilateral_filter_blender_t bilateral_filter_blender_;
};

}  // namespace kob::skin_smoothing
