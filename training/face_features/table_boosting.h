// Fits a sum of look-up tables over local binary patterns to probabilities, by logistic loss.
#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "image/lbp.h"

namespace kob::training {

// In random order.
struct coded_samples {
  coded_samples(int candidates, int count) : codes(candidates, count), targets(1, count) {}

  cv::Mat1b codes;    // a row for each candidate feature, a column for each sample
  cv::Mat1f targets;  // the probability that the sample is a positive
};

using code_table = std::array<float, lbp_code_count>;

struct fitted_table {
  int candidate = 0;
  code_table values{};  // what each code adds to the log odds
};

struct boosting_plan {
  int table_count = 0;
  int sweeps = 1;        // the first adds the tables, each further one replaces them in turn
  int tries = 16;        // candidates that compete for a place in each sweep
  double shrinkage = 1;  // the share of its best fit that a table gets
  double smoothing = 0;  // how much a code learns from the codes one bit away
  double prior = 0;      // the log odds at a sum of 0

  // When given, each table is a weighted yes or no: weight × (vote − threshold).
  std::optional<float> vote_threshold;
};

std::vector<fitted_table> boost_tables(const coded_samples& samples, const boosting_plan& plan,
                                       unsigned seed);

}  // namespace kob::training
