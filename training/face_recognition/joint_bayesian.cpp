/*
 * Treats each coordinate by itself: its variance over all faces and its correlation between photos
 * of one person give its two weights. The faces must be centred, since both are taken about 0.
 * pair_scores then applies such weights to every pair of a set, and reads its thresholds from the
 * sorted scores of different people.
 */
#include "training/face_recognition/joint_bayesian.h"

#include <algorithm>

namespace kob::training {
namespace {

// A few hundred people give noisy variances, but neighbouring coordinates have similar ones.
vector smoothed(const vector& values) {
  vector result(values.size());
  for (Eigen::Index i = 0; i < values.size(); ++i) {
    // The window widens with the index: coordinates 0 to 4 stand alone, while 10 averages 8 to 12.
    const Eigen::Index first = i - i / 5;
    const Eigen::Index last = std::min(i + i / 5, values.size() - 1);
    result[i] = values.segment(first, last - first + 1).mean();
  }
  return result;
}

}  // namespace

score_weights fit_joint_bayesian(const matrix& faces, const std::vector<int>& owners) {
  vector products = vector::Zero(faces.rows());
  int pairs = 0;
  for (Eigen::Index a = 0; a < faces.cols(); ++a) {
    // The loop stops at the first other owner, so the faces of one person must be adjacent.
    for (Eigen::Index b = a + 1; b < faces.cols() && owners[b] == owners[a]; ++b, ++pairs) {
      products += faces.col(a).cwiseProduct(faces.col(b));
    }
  }
  const Eigen::ArrayXf variance = smoothed(faces.rowwise().squaredNorm() / faces.cols());
  const Eigen::ArrayXf correlation = (smoothed(products / pairs).array() / variance).max(0);
  // A variance of 1 and a correlation of 0.5 give a cross of 0.67 and an own of 0.17. A
  // correlation of 0 gives the coordinate no weight.
  const Eigen::ArrayXf cross = correlation / (1 - correlation.square()) / variance;
  return {cross, cross * correlation / 2};
}

pair_scores::pair_scores(const score_weights& weights, const matrix& faces,
                         const std::vector<int>& owners) {
  const matrix cross = faces.transpose() * (weights.cross.asDiagonal() * faces);
  const vector own = faces.cwiseAbs2().transpose() * weights.own;
  for (Eigen::Index a = 0; a < faces.cols(); ++a) {
    for (Eigen::Index b = 0; b < a; ++b) {
      (owners[a] == owners[b] ? same_ : different_).push_back(cross(b, a) - own[a] - own[b]);
    }
  }
  std::ranges::sort(different_, std::greater{});
}

float pair_scores::level_at(double false_match_rate) const {
  // A rate of 0.01 over 1000 pairs takes index 10, below the ten highest scores. A rate of 1
  // throws.
  return different_.at(static_cast<size_t>(false_match_rate * different_.size()));
}

double pair_scores::matches_at(double false_match_rate) const {
  const float level = level_at(false_match_rate);
  return 1.0 * std::ranges::count_if(same_, [&](float score) { return score > level; }) /
         same_.size();
}

}  // namespace kob::training
