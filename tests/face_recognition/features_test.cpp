#include <gtest/gtest.h>

#include <random>

#include "module/engines/face_recognition/features/projection.h"
#include "tests/support/portraits.h"

namespace kob::face_recognition {
namespace {

using namespace test;

constexpr int side = FACE_ALIGN_WIDTH;

// With the eyes in their aligned places, and the rest all over the frame and beyond.
face_shape scattered_landmarks() {
  face_shape shape;
  for (int i = 0; i < landmark_count; ++i) shape[i] = {i * 11.3f - 20, i * 37 % 280 - 10.0f};
  std::fill_n(&shape[6], 4, point{98, 92});
  std::fill_n(&shape[10], 4, point{158, 92});
  return shape;
}

descriptor describe(const aligned_face& face) {
  descriptor values;
  extract_landmark_descriptors(face, *std::make_unique<face_gradients>(), values);
  return values;
}

template <typename Values>
Values random_values(uint32_t seed) {
  Values values;
  std::ranges::generate(
      values, [random = std::mt19937(seed)]() mutable { return static_cast<int16_t>(random()); });
  return values;
}

int32_t wrapped(int64_t value) { return static_cast<int32_t>(value); }

TEST(Alignment, LeavesAnAlignedFaceAsItIsAndStretchesItsLogarithm) {
  picture gray = picture::noise(side, side, kob_image_format_gray);
  for (uint8_t& g : gray.bytes()) g = 63 + g % 65;
  *gray.pixel(60, 120) = 180;  // outside the mask
  const auto face = std::make_unique<aligned_face>();
  warp_face_to_template(luma_plane(*gray), scattered_landmarks(), *face);
  EXPECT_EQ(face->pixels[0], 0);
  EXPECT_TRUE(std::equal(&face->pixels[1], &face->pixels[side * 255 - 2], &gray.bytes()[1]));

  normalize_aligned_face(*face);
  for (int x = 0; x < side; ++x) {
    const int stretched = 255 * std::log2((1 + *gray.pixel(x, 120)) / 64.0);
    EXPECT_NEAR(face->view().at(x, 120), stretched % 256, 1);
  }
}

TEST(Descriptor, MatchesThePlainSums) {
  const auto face = std::make_unique<aligned_face>();
  std::ranges::copy(picture::noise(side, side, kob_image_format_gray).bytes(),
                    face->pixels.begin());
  face->landmarks = scattered_landmarks();
  EXPECT_EQ(sample_patch({2, 100}, 22), (kob_rect{3, 84, 35, 116}));
  EXPECT_EQ(sample_patch({100, 100}, 11), (kob_rect{108, 76, 124, 92}));

  const descriptor values = describe(*face);
  for (int sample = 0; sample < sample_count; sample += 5) {
    const kob_rect patch = sample_patch(face->landmarks[sample / 27], sample % 27);
    const int n = rect_width(patch);
    std::array<double, sample_values> sums{};
    for (int i = 0; i < n * n; ++i) {
      const int r = i / n;
      const int c = i % n;
      const int at = (patch.top + r) * side + patch.left + c;
      if (at >= 255 * side) continue;
      const double w = std::exp(-(std::pow(r - (n - 1) / 2.0, 2) + std::pow(c - (n - 1) / 2.0, 2)) /
                                (n * n / 4));
      double* cell = &sums[8 * (2 * r / n) + 4 * (2 * c / n)];
      for (const int step : {1, side}) {
        const double gradient = w * (face->pixels[at + step] - face->pixels[at - step]);
        *cell++ += gradient;
        *cell++ += std::abs(gradient);
      }
    }
    const double length =
        std::sqrt(std::inner_product(sums.begin(), sums.end(), sums.begin(), 0.0));
    for (int v = 0; v < sample_values; ++v) {
      ASSERT_NEAR(values[sample * sample_values + v], 8192 * sums[v] / length, 1.1) << sample;
    }
  }
}

TEST(Descriptor, IsFlatWhenTheEyesCoincide) {
  const auto face = std::make_unique<aligned_face>();
  align_face(luma_plane(*astronaut().gray), {}, *face);
  EXPECT_EQ(std::ranges::count(describe(*face), INT16_MIN), descriptor_size);
}

// Values far beyond those of any face, so that every step wraps.
TEST(Projection, MatchesThePlainWrappingArithmetic) {
  const projection_model& model = *built_in_projection_model();
  const projection project(model);
  const auto values = random_values<descriptor>(1);
  projected_values x = project.project_descriptor_sparse(values);
  for (int r = 0; r < feature_size; ++r) {
    int64_t sum = 0;
    for (int e = model.row_offsets[r]; e < model.row_offsets[r + 1]; ++e) {
      const int column = model.sparse_columns[e];
      sum += model.sparse_weights[e] * static_cast<int16_t>(values[column] - model.mean[column]);
    }
    ASSERT_EQ(x[r], wrapped(sum) >> 13);
  }

  x[7] = -200000;
  face_feature expected;
  int64_t norm = 0;
  for (int r = 0, entry = 0; r < feature_size; ++r) {
    int64_t y = 0;
    int64_t f = 0;
    for (int c = 0; c < feature_size; ++c) y += int64_t{2} * model.norm_matrix[r][c] * x[c];
    for (int c = r; c < feature_size; ++c) f += int64_t{model.feature_matrix[entry++]} * x[c];
    norm += wrapped(int64_t{wrapped(y) >> 16} * x[r]) >> 10;
    expected.values[r] = static_cast<int16_t>(wrapped(f) >> 16);
  }
  expected.norm = static_cast<int16_t>(wrapped(norm) >> 8);
  EXPECT_TRUE(project.project_descriptor_dense(x) == expected);
}

TEST(Projection, HardlyNoticesAFlatPatch) {
  const projection project(*built_in_projection_model());
  descriptor values = built_in_projection_model()->mean;
  std::fill_n(values.begin(), 9 * sample_values, flat_value);
  const face_feature feature = project(values);
  EXPECT_NEAR(feature_similarity(feature, feature), 0, 1);
}

TEST(ProjectionModel, HasTheStoredLayout) {
  const projection_model& model = *built_in_projection_model();
  EXPECT_EQ(model.row_offsets.front(), 0);
  EXPECT_EQ(model.row_offsets.back(), sparse_entries);
  for (int r = 0; r < feature_size; ++r) {
    const auto columns = model.columns_of(r);
    ASSERT_TRUE(columns.size() >= min_row_entries && columns.size() <= max_row_entries);
    ASSERT_TRUE(columns.front() >= 0 && columns.back() < descriptor_size);
    ASSERT_EQ(std::ranges::adjacent_find(columns, std::greater_equal{}), columns.end());
    ASSERT_LT(model.norm_matrix[r][r], 0);
  }
}

TEST(Similarity, MatchesThePlainWrappingArithmetic) {
  for (uint32_t seed = 0; seed < 20; seed += 2) {
    const face_feature a = {random_values<feature_values>(seed), -30000};
    const face_feature b = {random_values<feature_values>(seed + 1), 123};
    int64_t sum = 256 * (a.norm + b.norm);
    for (int i = 0; i < feature_size; ++i) {
      sum += 2 * (wrapped(int64_t{8} * a.values[i] * b.values[i]) >> 10);
    }
    EXPECT_EQ(feature_similarity(a, b), wrapped(sum) >> 13);
  }
}

}  // namespace
}  // namespace kob::face_recognition
