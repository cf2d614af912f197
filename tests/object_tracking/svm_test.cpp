#include "module/engines/object_tracking/svm/svm.h"

#include <gtest/gtest.h>

#include <numeric>

#include "module/engines/object_tracking/detector/random_source.h"

namespace kob::object_tracking {
namespace {

constexpr double tolerance = 0.001;

int label_of(int i) { return i % 2 == 0 ? +1 : -1; }

// Two overlapping clouds in six dimensions, which are spread over the whole vector.
std::vector<svm_vector_t> clouds(int count) {
  random_source random;
  std::vector<svm_vector_t> examples(count);
  for (int i = 0; i < count; ++i) {
    for (int t = svm_vector_size - 1; t >= 0; t -= 199) {
      examples[i][t] = static_cast<float>(random.below(2000) - 1000 + 250 * label_of(i)) / 1000;
    }
  }
  return examples;
}

TEST(Svm, DotProductsMatchThePlainLoop) {
  random_source random;
  svm_vector_t a, b;
  svm_weights_t wide_b;
  for (int t = 0; t < svm_vector_size; ++t) {
    a[t] = static_cast<float>(random.below(9999));
    wide_b[t] = b[t] = static_cast<float>(random.below(9999));
  }
  const double exact = std::inner_product(a.begin(), a.end(), wide_b.begin(), 0.0);
  EXPECT_EQ(dot_product(a, b), exact);
  EXPECT_EQ(dot_product(a, wide_b), exact);
}

// What makes a solution optimal, with every gradient recomputed from the examples.
void expect_optimal(svm_t& svm, svm_examples_t examples, double bound) {
  const std::span<const svm_t::term> terms = svm.expansion();
  double alpha_sum = 0;
  for (int r = 0; r < std::ssize(terms); ++r) {
    const int i = svm.example_at(r);
    double value = 0;
    for (int q = 0; q < std::ssize(terms); ++q) {
      value += terms[q].alpha * dot_product(examples[i], examples[svm.example_at(q)]);
    }
    EXPECT_NEAR(terms[r].g, label_of(i) - value, 1e-4);

    const double weight = label_of(i) * terms[r].alpha;
    const double margin = label_of(i) * (value - svm.get_b());
    EXPECT_TRUE(weight >= -1e-12 && weight <= bound + 1e-12) << weight;
    EXPECT_TRUE(weight >= bound || margin >= 1 - tolerance) << margin;
    EXPECT_TRUE(weight <= 0 || margin <= 1 + tolerance) << margin;
    alpha_sum += terms[r].alpha;
  }
  EXPECT_NEAR(alpha_sum, 0, 1e-9);
}

TEST(Svm, ReachesTheOptimumWhateverTheCacheHolds) {
  const std::vector<svm_vector_t> examples = clouds(90);
  std::vector<double> biases;
  for (const size_t cache_bytes : {0, 4000, 1 << 20}) {
    svm_t svm;
    ASSERT_EQ(svm.reset(examples, 1, 1, cache_bytes), kob_success);
    for (int i = 0; i < std::ssize(examples); ++i) {
      svm.process(i, label_of(i));
      if (i > 0) svm.reprocess(tolerance);
    }
    do svm.finish(tolerance);
    while (svm.get_delta() > tolerance);

    expect_optimal(svm, examples, 1);
    EXPECT_GT(svm.expansion().size(), 10u);
    EXPECT_LT(svm.expansion().size(), 60u);
    biases.push_back(svm.get_b());
  }
  EXPECT_EQ(biases, std::vector(3, biases[0]));
}

TEST(Svm, MovesAPairAsFarAsItPaysOrToItsBounds) {
  const struct {
    int second_axis;
    double bound;
    double alpha;
  } cases[] = {{1, 5, 1}, {1, 0.25, 0.25}, {0, 5, 5}};  // the last has no curvature
  for (const auto& [second_axis, bound, alpha] : cases) {
    std::vector<svm_vector_t> examples(2);
    examples[0][0] = examples[1][second_axis] = 1;
    svm_t svm;
    ASSERT_EQ(svm.reset(examples, bound, bound, 0), kob_success);
    for (const int i : {0, 1, 0}) svm.process(i, label_of(i));
    ASSERT_EQ(svm.expansion().size(), 2u);
    EXPECT_EQ(svm.expansion()[0].alpha, alpha);
    EXPECT_EQ(svm.expansion()[1].alpha, -alpha);
  }
}

TEST(KernelCache, RowsStayTrueThroughSwapsAndPurges) {
  constexpr int count = 16;
  const std::vector<svm_vector_t> examples = clouds(count);
  for (const int rows : {0, 5, count}) {
    svm_kcache_t cache;
    ASSERT_EQ(cache.reset(examples, rows * count * sizeof(float)), kob_success);
    const auto expect_true_row = [&](int i, const float* row, int len) {
      for (int r = 0; r < len; ++r) {
        ASSERT_EQ(row[r], static_cast<float>(dot_product(examples[i], examples[cache.r2i(r)])));
        ASSERT_EQ(cache.i2r(cache.r2i(r)), r);
      }
    };
    random_source random;
    const auto any = [&] { return random.below(count); };
    for (int round = 0; round < 400 && !HasFailure(); ++round) {
      const int i = any(), j = any(), len = 1 + any();
      const float* first = cache.query_row(i, len);
      const float* second = cache.query_row(j, len);
      expect_true_row(i, first, len);
      expect_true_row(j, second, len);
      cache.discard_row(any());
      const int r = any();
      cache.swap_ri(r, any());

      int cached = 0;
      for (int k = 0; k < count; ++k) cached += cache.status_row(k) > 0;
      ASSERT_LE(cached, std::max(rows, 2));
    }
  }
}

}  // namespace
}  // namespace kob::object_tracking
