// Refines all of a model's look-up tables together, by gradient descent on any loss.
#pragma once

#include <functional>
#include <span>

#include "training/face_features/table_boosting.h"

namespace kob::training {

inline float sigmoid(float log_odds) { return 1 / (1 + std::exp(-log_odds)); }

// Windows or patches, and how the loss grows with the sum of the tables for each.
struct graded_codes {
  cv::Mat1b codes;  // a row for each table, a column for each window
  std::vector<float> slopes;
};

// For each column of `codes`.
std::vector<float> table_sums(std::span<const fitted_table> tables, const cv::Mat1b& codes);

struct descent_plan {
  int steps = 0;
  int batch = 64;                       // lessons per step
  double rate = 0;                      // of the first step; it falls to 0 by the last
  double smoothing = 0;                 // as in boosting
  double decay = 0;                     // the share that a value loses in a step, per unit of rate
  std::optional<float> vote_threshold;  // as in boosting
};

// `lesson(random)` grades new samples by the present state of `tables`; it is called from several
// threads. The result does not depend on their number.
void descend(std::span<fitted_table> tables, const descent_plan& plan, unsigned seed,
             const std::function<graded_codes(cv::RNG&)>& lesson);

}  // namespace kob::training
