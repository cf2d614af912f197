/*
 * Cuts the patch that the eyes fix in the image, and turns the classifier's sum over it into a
 * score.
 */
#include "module/engines/face_features/expression/smile_detection_core.h"

#include "embedded/smile_model.h"

namespace kob::face_features {
namespace {

constexpr int64_t normaliser = 241593;  // the sum that makes a raw value of 1000
constexpr int64_t raw_at_score_0 = 440;
constexpr int64_t raw_at_score_100 = 560;

}  // namespace

int32_t smile_detection_core::score_of(int32_t sum) {
  const int64_t raw = int64_t{sum} * 1000 / normaliser;
  // Raw values from 440 to 560 spread over 0 to 100: raw 498 gives 58 * 100 / 120 = 48, which just
  // reaches the default threshold.
  const int64_t score = (raw - raw_at_score_0) * max_score / (raw_at_score_100 - raw_at_score_0);
  return static_cast<int32_t>(std::clamp<int64_t>(score, 0, max_score));
}

int32_t smile_detection_core::run(plane<const uint8_t> luma, const point_pair& eyes) {
  patch_.cut(luma, eyes, layout);
  return score_of(classify(patch_, as_learners(embedded::smile_model())));
}

}  // namespace kob::face_features
