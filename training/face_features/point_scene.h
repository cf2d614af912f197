// A face as the detector of the facial points will meet it.
#pragma once

#include "module/engines/face_features/points/ffd_model.h"
#include "training/face_features/distortion.h"
#include "training/face_features/point_plan.h"

namespace kob::training {

inline const framing whole_face = {{-1.8, -1.4, 3.6, 3.6}, 20, 52, 7};

// A box as face detection might give it.
point_pair simulated_box(const annotated_face& face, cv::RNG& random);

// A new view of a face in the working image, with the windows of the search range.
class point_scene {
 public:
  point_scene(const point_plan& plan, const annotated_face& face, cv::RNG& random);

  // From the window that would be exactly right; far when there is no face.
  cv::Point2f offset_of(kob_point corner) const {
    return cv::Point2f(corner.x, corner.y) - best_corner_;
  }

  // The top-left corners of the windows that pass `model`, and of a share of the others.
  std::vector<kob_point> windows(const face_features::ffd_model& model, double share,
                                 cv::RNG& random) const;

  // A row for each feature, a column for each window.
  cv::Mat1b codes(std::span<const face_features::feature_record> features,
                  std::span<const kob_point> corners) const;

 private:
  face_features::point_layout layout_;
  face_features::working_image image_;
  cv::Point2f best_corner_ = {-100, -100};
};

}  // namespace kob::training
