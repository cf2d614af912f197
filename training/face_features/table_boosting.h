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

// Codes that differ in n bits share `smoothing`ⁿ of what they have.
template <typename T>
std::array<T, lbp_code_count> smoothed(std::array<T, lbp_code_count> bins, float smoothing) {
  for (int bit = 1; bit < lbp_code_count; bit <<= 1) {
    for (int first = 0; first < lbp_code_count; first += 2 * bit) {
      for (int code = first; code < first + bit; ++code) {
        const T without_bit = bins[code];
        bins[code] += smoothing * bins[code + bit];
        bins[code + bit] += smoothing * without_bit;
      }
    }
  }
  return bins;
}

// Of a table of votes, whose values are weight × (vote − threshold).
inline float vote_weight(const code_table& values, float threshold) {
  return values[0] / (values[0] > 0 ? 1 - threshold : -threshold);
}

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
  bool rejects_blank = false;  // whether code 0, which is all that a blank image has, must vote no
};

std::vector<fitted_table> boost_tables(const coded_samples& samples, const boosting_plan& plan,
                                       unsigned seed);

}  // namespace kob::training
