#pragma once

#include "training/face_detection/mining.h"

namespace kob::training {

// What a whole cascade finds in held-out scenes, through the library's scan and clustering, for any
// cut of its last stage above the present one.
class operating_curve {
 public:
  operating_curve(const corpus& photos, const cascade& model, int num_backgrounds, cv::RNG& rng);

  // The lowest cut with no more false faces than that in a megapixel of background.
  float cut_for(double false_per_megapixel) const;

  // The share of the faces found.
  double recall_at(float cut) const;

 private:
  struct level_hits {
    float scale;
    std::vector<face_detection::classifier_face> hits;
    std::vector<float> sums;  // of the last stage
  };
  using scene_hits = std::vector<level_hits>;

  static scene_hits hits_in(const scene& view, scanner& scan, const trained_stage& last);
  static size_t count_faces(const scene_hits& levels, float cut);

  float lowest_cut_;
  double megapixels_ = 0;
  std::vector<scene_hits> backgrounds_;
  std::vector<scene_hits> faces_;
};

}  // namespace kob::training
