#pragma once

#include "module/engines/face_features/expression/classifier_kernels.h"

namespace kob::face_features {

// Scores how much a face smiles.
class smile_detection_core {
 public:
  // The eyes land just above the patch, which reaches down to the chin.
  static constexpr patch_layout layout = {20, 18, {{4, -2}, {15, -2}}};
  static constexpr int32_t default_threshold = 48;  // this score is a smile

  // From the classifier's sum to 0..100.
  static int32_t score_of(int32_t sum);

  // 0..100, for any two points.
  int32_t run(plane<const uint8_t> luma, const point_pair& eyes);

 private:
  jittered_patch patch_;
};

}  // namespace kob::face_features
