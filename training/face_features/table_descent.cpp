/*
 * Turns the slopes that lessons report into steps on whole tables. Each round of `descend` first
 * fills a batch in parallel, then gives each learner the summed gradient of its own table and
 * writes the learner's new values back into `tables`. The next lessons read those values, so the
 * two parallel loops must stay apart: the first has to end before the second changes anything.
 */
#include "training/face_features/table_descent.h"

#include <algorithm>
#include <cstdio>

#include "training/face_features/distortion.h"

namespace kob::training {
namespace {

// Adam: running means of one parameter's gradient and of its square.
class momentum {
 public:
  // About 1 in size while the gradient keeps its sign.
  float direction(float gradient) {
    mean_ += 0.1f * (gradient - mean_);
    square_ += 0.01f * (gradient * gradient - square_);
    // The 1e-4 keeps a code that has had no gradient at 0 / 0.01 = 0 instead of 0 / 0. A first
    // gradient of 1 gives 0.1 / √0.0101, close to 1.
    return mean_ / std::sqrt(square_ + 1e-4f);
  }

 private:
  float mean_ = 0;
  float square_ = 0;
};

// A table in training. One of votes is kept as a leaning for each code, whose sign is the vote, and
// a weight; the gradient passes through the sign as if it were not there.
class learner {
 public:
  learner(const code_table& values, const descent_plan& plan) : plan_(plan), leanings_(values) {
    if (!plan.vote_threshold) return;
    constexpr float first_leaning = 0.1;
    weight_ = vote_weight(values, *plan.vote_threshold);
    for (float& leaning : leanings_) leaning = leaning > 0 ? first_leaning : -first_leaning;
  }

  code_table step(const code_table& gradient, float rate) {
    // Smoothing comes before the scaling, so that rare codes borrow evidence, and again after it,
    // so that neighbouring codes also move alike.
    code_table moves = smoothed(gradient, plan_.smoothing);
    for (int code = 0; code < lbp_code_count; ++code) {
      moves[code] = momenta_[code].direction(moves[code]);
    }
    moves = smoothed(moves, plan_.smoothing);
    // Decay shrinks the values themselves and bypasses the running means. A rate of 0.0015 and a
    // decay of 1.5 keep 0.99775 of a value.
    const float kept = 1 - rate * plan_.decay;
    for (int code = 0; code < lbp_code_count; ++code) {
      leanings_[code] = kept * leanings_[code] - rate * moves[code];
    }
    return plan_.vote_threshold ? weigh_votes(gradient, rate) : leanings_;
  }

 private:
  code_table weigh_votes(const code_table& gradient, float rate) {
    constexpr float weight_rate = 0.1;  // relative to the leanings'
    constexpr float min_weight = 0.01;
    code_table votes{};
    float weight_gradient = 0;
    for (int code = 0; code < lbp_code_count; ++code) {
      votes[code] = (leanings_[code] > 0 ? 1.f : 0.f) - *plan_.vote_threshold;
      weight_gradient += gradient[code] * votes[code];
    }
    weight_ -= rate * weight_rate * weight_momentum_.direction(weight_gradient);
    // The weight has to stay positive, or every vote would change its meaning.
    weight_ = std::max(weight_, min_weight);
    for (float& vote : votes) vote *= weight_;
    return votes;
  }

  const descent_plan& plan_;
  code_table leanings_;
  std::array<momentum, lbp_code_count> momenta_;
  float weight_ = 0;
  momentum weight_momentum_;
};

code_table gradient_of(int table, std::span<const graded_codes> batch) {
  code_table gradient{};
  for (const auto& [codes, slopes] : batch) {
    for (int i = 0; i < codes.cols; ++i) gradient[codes(table, i)] += slopes[i];
  }
  return gradient;
}

}  // namespace

std::vector<float> table_sums(std::span<const fitted_table> tables, const cv::Mat1b& codes) {
  std::vector<float> sums(codes.cols);
  for (int k = 0; k < codes.rows; ++k) {
    for (int i = 0; i < codes.cols; ++i) sums[i] += tables[k].values[codes(k, i)];
  }
  return sums;
}

void descend(std::span<fitted_table> tables, const descent_plan& plan, unsigned seed,
             const std::function<graded_codes(cv::RNG&)>& lesson) {
  std::vector<learner> learners;
  for (const fitted_table& table : tables) learners.emplace_back(table.values, plan);
  std::vector<graded_codes> batch(plan.batch);
  for (int step = 0; step < plan.steps; ++step) {
#pragma omp parallel for schedule(dynamic)
    for (int i = 0; i < plan.batch; ++i) {
      // A generator for each lesson, numbered across all steps, makes the draws independent of the
      // threads. The inverted seed keeps them apart from samples that a caller drew with `seed`
      // itself.
      cv::RNG random = generator_for(~seed, step * plan.batch + i);
      batch[i] = lesson(random);
    }
    const float rate = plan.rate * (plan.steps - step) / plan.steps;
#pragma omp parallel for
    for (int k = 0; k < std::ssize(tables); ++k) {
      tables[k].values = learners[k].step(gradient_of(k, batch), rate);
    }
    if (step % 1000 == 0) {
      std::printf("  %zu tables, step %d of %d\n", tables.size(), step, plan.steps);
      std::fflush(stdout);
    }
  }
}

}  // namespace kob::training
