#pragma once

#include <optional>

#include "module/engines/face_features/expression/classifier_kernels.h"

namespace kob::face_features {

// Scores how closed each eye of a face is.
class blink_detection_core {
 public:
  static constexpr patch_layout layout = {24, 24, {{0, 12}, {23, 12}}};
  static constexpr int32_t default_threshold = 50;  // a higher score is a blink

  // Each from left to right.
  struct corners {
    point_pair left_eye;
    point_pair right_eye;
  };

  struct scores {
    int32_t left;  // 0..100
    int32_t right;
  };

  // A quarter of the eye distance to either side of each eye; none for eyes too close for that.
  static std::optional<corners> eye_corners(const point_pair& eyes);

  // From the classifier's sum to 0..100.
  static int32_t score_of(int32_t sum);

  // kob_err_invalid_status when the eyes have no corners.
  kob_err run(plane<const uint8_t> luma, const point_pair& eyes, scores& result);

 private:
  int32_t score_eye(plane<const uint8_t> luma, const point_pair& eye, flip mirroring);

  jittered_patch patch_;
};

}  // namespace kob::face_features
