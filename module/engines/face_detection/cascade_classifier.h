#pragma once

#include "module/engines/face_detection/pose_model.h"
#include "module/engines/face_detection/scaled_image.h"
#include "module/engines/face_detection/scan_memory.h"
#include "module/engines/face_detection/stage.h"

namespace kob::face_detection {

inline constexpr int worst_score = 1024;

// A window that passed every stage.
struct classifier_face {
  int32_t x;
  int32_t y;
  int32_t score;  // the last stage's sum, worst_score standing for its threshold

  bool operator==(const classifier_face&) const = default;
};

using hit_list = growing_array<classifier_face>;

// Finds the windows of a code map that hold a face of one pose.
class cascade_classifier {
 public:
  static constexpr const char* log_class = "cascade_classifier";

  kob_err construct(int32_t rop_angle, int32_t rip_angle);

  // From any cascade, such as one in training. A lack of memory for its tables is logged with
  // `lut_context`.
  kob_err construct(const pose_model& model, const char* lut_context = "");

  // Replaces the contents of `faces`. A window may be reported twice.
  kob_err run(const scaled_image& level, scan_memory& memory, hit_list& faces);

 private:
  [[nodiscard]] bool init_lut_model(const pose_model& model);
  kob_err init_feature_position_buffer(const pose_model& model);
  void init_feature_positions(const scaled_image& level);
  kob_err scan_feature_map_optimized(const scaled_image& level, scan_memory& memory,
                                     hit_list& faces) const;
  kob_err scan_feature_map_full(plane<const uint8_t> corners, window_set& windows,
                                hit_list& faces) const;
  kob_err add_face(plane<const uint8_t> corners, const kob_point& at, hit_list& faces) const;

  buffer<uint8_t> lut_;
  buffer<kob_point> positions_;  // within the window
  buffer<int32_t> feature_pos_;  // the offsets of `stages_`, then those of `grid_stages_`
  std::array<stage, num_stages> stages_;
  std::array<stage, 2> grid_stages_;  // the first stages again, over the map's even columns
};

}  // namespace kob::face_detection
