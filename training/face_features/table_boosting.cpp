/*
 * Fits a sum of lookup tables, each reading one candidate's code, to soft targets under the
 * logistic loss. Every sweep takes the tables in turn and replaces each with the best one given
 * all the others, so later sweeps correct choices made early. The running log odds of the samples
 * tie the steps together: they equal the prior plus the values of all present tables, and each
 * replacement must keep them so. Tables can be restricted to weighted yes-or-no votes.
 */
#include "training/face_features/table_boosting.h"

#include <algorithm>
#include <cstdio>

namespace kob::training {
namespace {

constexpr float max_value = 3;      // log odds; keeps Newton's first steps from overshooting
constexpr float min_weight = 0.01;  // likewise
constexpr float ridge = 1;          // pulls rare codes toward 0

// The loss about the present fit is Σ (weight × value² / 2 − pull × value), plus a constant.
using moments = cv::Vec2f;
constexpr int pull = 0;
constexpr int weight = 1;
using histogram = std::array<moments, lbp_code_count>;

// The nearest table of weighted votes, by choosing the votes and their weight in turn.
code_table as_votes(const code_table& ideal, const histogram& bins, const boosting_plan& plan) {
  // Callers must have checked that a threshold is set.
  const float threshold = *plan.vote_threshold;
  code_table votes{};
  float vote_weight = 0;
  for (int turn = 0; turn < 4; ++turn) {
    float agreement = 0;
    float norm = ridge;
    for (int code = 0; code < lbp_code_count; ++code) {
      const bool may_agree = code != 0 || !plan.rejects_blank;
      // A vote is worth weight × (1 - threshold) or -weight × threshold, and the code takes the
      // nearer one, split at their midpoint. With a threshold of 0.6 and a weight of 1 these are
      // 0.4 and -0.6, split at -0.1. In the first turn the weight is 0, so the sign of the ideal
      // decides.
      const bool agrees = may_agree && ideal[code] > vote_weight * (0.5f - threshold);
      votes[code] = (agrees ? 1.f : 0.f) - threshold;
      agreement += bins[code][weight] * votes[code] * ideal[code];
      norm += bins[code][weight] * votes[code] * votes[code];
    }
    // The least-squares weight for these votes, held back by the ridge. A negative one would turn
    // votes around, so it becomes 0 and the table says nothing.
    vote_weight = std::max(agreement / norm, 0.f);
  }
  for (float& vote : votes) vote *= vote_weight;
  return votes;
}

class booster {
 public:
  booster(const coded_samples& samples, const boosting_plan& plan, unsigned seed)
      : samples_(samples),
        plan_(plan),
        random_(seed),
        log_odds_(1, samples.codes.cols, static_cast<float>(plan.prior)),
        moments_(samples.codes.cols) {}

  // The best table to stand in the place of `old`.
  fitted_table replace(const fitted_table& old) {
    linearise_without(old);
    // The candidate is chosen on a part of the samples, but its values are fitted on all of them.
    const fitted_table table =
        fit(best_candidate(old.candidate), cv::Range(0, log_odds_.cols)).table;
    const uint8_t* old_codes = samples_.codes[old.candidate];
    const uint8_t* codes = samples_.codes[table.candidate];
    float* log_odds = log_odds_[0];
    for (int i = 0; i < log_odds_.cols; ++i) {
      // Swaps the old contribution for the new one, which keeps the log odds equal to the prior
      // plus all tables.
      log_odds[i] += table.values[codes[i]] - old.values[old_codes[i]];
    }
    return table;
  }

  double loss() const {
    double sum = 0;
    for (int i = 0; i < log_odds_.cols; ++i) {
      // In double, because exp would overflow a float from log odds of about 89.
      sum += std::log1p(std::exp(double{log_odds_(i)})) - samples_.targets(i) * log_odds_(i);
    }
    return sum / log_odds_.cols;
  }

 private:
  struct proposal {
    fitted_table table;
    float gain;
  };

  void linearise_without(const fitted_table& table) {
    cv::exp(log_odds_, odds_);
    const uint8_t* codes = samples_.codes[table.candidate];
    const float* odds = odds_[0];
    const float* targets = samples_.targets[0];
    for (size_t i = 0; i < moments_.size(); ++i) {
      // Written this way, infinite odds give 1; odds / (1 + odds) would give NaN.
      const float p = 1 - 1 / (1 + odds[i]);
      const float curvature = std::max(p * (1 - p), min_weight);
      // Adding back curvature × old value states the pull as if the old table were absent. With p
      // = 0.5, a target of 1 and an old value of 1, the pull is 0.5 + 0.25 = 0.75.
      moments_[i] = {targets[i] - p + curvature * table.values[codes[i]], curvature};
    }
  }

  // A quarter of the samples is enough to choose by.
  int best_candidate(int incumbent) {
    const int count = log_odds_.cols / 4;
    const int first = random_.uniform(0, log_odds_.cols - count);
    // The incumbent comes first and max_element returns the first of equals, so it stays unless
    // another is strictly better.
    std::vector<int> candidates = {incumbent};
    while (std::ssize(candidates) < plan_.tries) {
      candidates.push_back(random_.uniform(0, samples_.codes.rows));
    }
    std::vector<float> gains(candidates.size());
#pragma omp parallel for
    for (size_t i = 0; i < candidates.size(); ++i) {
      // All candidates are measured on the same run of samples, so their gains compare. The random
      // draws are done before the parallel loop, which shares no generator.
      gains[i] = fit(candidates[i], {first, first + count}).gain;
    }
    return candidates[std::ranges::max_element(gains) - gains.begin()];
  }

  proposal fit(int candidate, cv::Range range) const {
    histogram bins{};
    const uint8_t* codes = samples_.codes[candidate];
    for (int i = range.start; i < range.end; ++i) bins[codes[i]] += moments_[i];

    const histogram evidence = smoothed(bins, plan_.smoothing);
    code_table values{};
    for (int code = 0; code < lbp_code_count; ++code) {
      const float best = evidence[code][pull] / (evidence[code][weight] + ridge);
      // A pull of 6 and a weight of 2 give 6 / (2 + 1) = 2, and 1.6 after a shrinkage of 0.8.
      values[code] = plan_.shrinkage * std::clamp(best, -max_value, max_value);
    }
    if (plan_.vote_threshold) values = as_votes(values, bins, plan_);

    float gain = 0;
    for (int code = 0; code < lbp_code_count; ++code) {
      // The fall of the quadratic loss, taken from the unsmoothed bins: 1.6 × (6 - 2 × 1.6 / 2) =
      // 7.04 for that code.
      gain += values[code] * (bins[code][pull] - bins[code][weight] * values[code] / 2);
    }
    return {{candidate, values}, gain};
  }

  const coded_samples& samples_;
  boosting_plan plan_;
  cv::RNG random_;
  cv::Mat1f log_odds_;
  cv::Mat1f odds_;
  std::vector<moments> moments_;
};

}  // namespace

std::vector<fitted_table> boost_tables(const coded_samples& samples, const boosting_plan& plan,
                                       unsigned seed) {
  booster state(samples, plan, seed);
  std::vector<fitted_table> tables(plan.table_count);
  for (int sweep = 1; sweep <= plan.sweeps; ++sweep) {
    // The old table is overwritten only after replace returns, as replace still reads its values
    // to take them out.
    for (fitted_table& table : tables) table = state.replace(table);
    std::printf("  %d tables, sweep %d of %d: loss %.4f\n", plan.table_count, sweep, plan.sweeps,
                state.loss());
    std::fflush(stdout);
  }
  return tables;
}

}  // namespace kob::training
