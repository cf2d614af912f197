// The Joint Bayesian score in coordinates that are independent of each other, and its calibration
// on people whom the coordinates were not fitted to. Faces are columns.
#pragma once

#include <vector>

#include "training/face_recognition/linear_algebra.h"

namespace kob::training {

// The score of two faces is the sum of cross × a × b - own × (a² + b²) over their coordinates.
struct score_weights {
  vector cross;
  vector own;
};

// The log-likelihood ratio of one person to two people, but for a constant.
score_weights fit_joint_bayesian(const matrix& faces, const std::vector<int>& owners);

// The scores of all pairs of some faces.
class pair_scores {
 public:
  pair_scores(const score_weights& weights, const matrix& faces, const std::vector<int>& owners);

  // The score that this share of the pairs of two people exceed.
  float level_at(double false_match_rate) const;

  // The share of the pairs of one person that exceed that score.
  double matches_at(double false_match_rate) const;

 private:
  std::vector<float> same_;
  std::vector<float> different_;  // the highest first
};

}  // namespace kob::training
