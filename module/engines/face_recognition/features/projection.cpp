/*
 * Reduces a descriptor to face data in two steps: a sparse matrix over the centred values, then
 * two dense matrices over the result, one for the norm and one for the feature. Sums are gathered
 * unsigned, where overflow is defined, and read back as signed when they are shifted.
 */
#include "module/engines/face_recognition/features/projection.h"

#include "module/engines/face_recognition/features/product_kernels.h"

namespace kob::face_recognition {
namespace {

constexpr int32_t shifted(uint32_t wrapped, int bits) {
  return static_cast<int32_t>(wrapped) >> bits;
}

// 32-bit values as low + high × 2^16, which suits 16-bit multipliers. A face leaves `high` zero.
class split_values {
 public:
  explicit split_values(const projected_values& x) {
    for (int i = 0; i < feature_size; ++i) {
      low_[i] = static_cast<int16_t>(x[i]);
      // `low_` is signed, so `high_` has to make up for it: 40000 splits into -25536 and 1.
      high_[i] = static_cast<int16_t>((int64_t{x[i]} - low_[i]) >> 16);
      is_wide_ |= high_[i] != 0;
    }
  }

  // The products of the values from `first` on with as many weights.
  uint32_t times(const int16_t* weights, int first = 0) const {
    const uint32_t sum = sum_products(std::span(low_).subspan(first), weights);
    // The second pass is skipped when all high halves are zero, as it would add nothing.
    return is_wide_ ? sum + (sum_products(std::span(high_).subspan(first), weights) << 16) : sum;
  }

 private:
  alignas(block_alignment) feature_values low_;
  alignas(block_alignment) feature_values high_;
  bool is_wide_ = false;
};

}  // namespace

projection::projection(const projection_model& model) : model_(model) {
  // Row 0 has no row above and stays unmarked, so the sparse step fills `centred` before any row
  // reuses it.
  for (int row = 1; row < feature_size; ++row) {
    repeats_columns_[row] = std::ranges::equal(model.columns_of(row), model.columns_of(row - 1));
  }
}

projected_values projection::project_descriptor_sparse(const descriptor& values) const {
  projected_values x;
  alignas(block_alignment) std::array<int16_t, max_row_entries> centred;
  for (int row = 0; row < feature_size; ++row) {
    const std::span<const int16_t> columns = model_.columns_of(row);
    if (!repeats_columns_[row]) {
      std::ranges::transform(columns, centred.begin(), [&](int column) {
        // The difference wraps to 16 bits: a flat value of -32768 less a mean of 1 becomes 32767.
        return static_cast<int16_t>(values[column] - model_.mean[column]);
      });
    }
    const int16_t* weights = &model_.sparse_weights[model_.row_offsets[row]];
    x[row] = shifted(sum_products(std::span(centred).first(columns.size()), weights), 13);
  }
  return x;
}

face_feature projection::project_descriptor_dense(const projected_values& x) const {
  const split_values split(x);
  uint32_t norm = 0;
  for (int row = 0; row < feature_size; ++row) {
    const uint32_t y = shifted(2 * split.times(model_.norm_matrix[row].data()), 16);
    // Adds up x · (M x), a row at a time; `y` is unsigned so that the product wraps too.
    norm += shifted(y * x[row], 10);
  }

  face_feature feature;
  feature.norm = static_cast<int16_t>(shifted(norm, 8));
  const int16_t* weights = model_.feature_matrix.data();
  // The matrix is an upper triangle without its zeros: row 0 has 1500 weights, row 1 has 1499 and
  // starts at x[1]. The step moves past the row just used.
  for (int row = 0; row < feature_size; weights += feature_size - row++) {
    feature.values[row] = static_cast<int16_t>(shifted(split.times(weights, row), 16));
  }
  return feature;
}

}  // namespace kob::face_recognition
