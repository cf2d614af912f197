/*
 * Turns two eye positions into a closedness score for each eye. Corners are estimated from the eye
 * distance, the patch between them is cut out and classified, and the sum is mapped to the score
 * range. Both eyes use the same patch buffer in turn, so one object cannot serve two runs at once.
 */
#include "module/engines/face_features/expression/blink_detection_core.h"

#include "embedded/blink_model.h"

namespace kob::face_features {
namespace {

constexpr int32_t min_eye_distance = 4;  // pixels
constexpr int64_t normaliser = 202456;   // the sum that makes a raw value of 1000
constexpr int64_t raw_at_score_0 = 460;

}  // namespace

std::optional<blink_detection_core::corners> blink_detection_core::eye_corners(
    const point_pair& eyes) {
  const int32_t distance = kob_point_dist(&eyes.first, &eyes.second);
  if (distance < min_eye_distance) return std::nullopt;
  // Follows the line between the eyes, so a tilted face works too. Eyes at (100, 50) and (140, 50)
  // give 10, hence corners at x = 90 and 110, and 130 and 150. The minimum distance keeps the
  // quarter from being 0.
  const int64_t dx = (int64_t{eyes.second.x} - eyes.first.x) * (distance >> 2) / distance;
  const int64_t dy = (int64_t{eyes.second.y} - eyes.first.y) * (distance >> 2) / distance;
  const auto around = [=](kob_point eye) {
    return point_pair{saturated_point(eye.x - dx, eye.y - dy),
                      saturated_point(eye.x + dx, eye.y + dy)};
  };
  return corners{around(eyes.first), around(eyes.second)};
}

int32_t blink_detection_core::score_of(int32_t sum) {
  // Widened first, as the product can exceed 32 bits. A sum of 103253 gives a raw 510 and a score
  // of 50.
  const int64_t raw = int64_t{sum} * 1000 / normaliser;
  return static_cast<int32_t>(std::clamp<int64_t>(raw - raw_at_score_0, 0, max_score));
}

kob_err blink_detection_core::run(plane<const uint8_t> luma, const point_pair& eyes,
                                  scores& result) {
  const std::optional<corners> found = eye_corners(eyes);
  if (!found) return kob_err_invalid_status;
  // The model knows eyes whose outer corner is on the left.
  result = {score_eye(luma, found->left_eye, flip::none),
            score_eye(luma, found->right_eye, flip::horizontal)};
  return kob_success;
}

int32_t blink_detection_core::score_eye(plane<const uint8_t> luma, const point_pair& eye,
                                        flip mirroring) {
  patch_.cut(luma, eye, layout, mirroring);
  return score_of(classify(patch_, as_learners(embedded::blink_model())));
}

}  // namespace kob::face_features
