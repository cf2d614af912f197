// The models that turn a descriptor into face data. Each member is stored as one zlib stream.
#pragma once

#include <span>

#include "module/engines/face_recognition/features/descriptor.h"
#include "module/engines/face_recognition/features/face_feature.h"

namespace kob::face_recognition {

inline constexpr int sparse_entries = 1045049;
inline constexpr int min_row_entries = 294;
inline constexpr int max_row_entries = 1200;

struct projection_model {
  descriptor mean;

  // A sparse matrix of feature_size × descriptor_size. Row r is the entries from row_offsets[r] to
  // the next row's, with increasing columns.
  std::array<int16_t, sparse_entries> sparse_weights;  // Q13
  std::array<int16_t, sparse_entries> sparse_columns;
  std::array<int32_t, feature_size + 1> row_offsets;

  // Symmetric; the norm term is about xᵀ M x / 2^33.
  std::array<feature_values, feature_size> norm_matrix;

  // Q16. An upper triangle, row by row.
  std::array<int16_t, (feature_size + 1) * feature_size / 2> feature_matrix;

  std::span<const int16_t> columns_of(int row) const {
    return {sparse_columns.data() + row_offsets[row], sparse_columns.data() + row_offsets[row + 1]};
  }
};

// Inflated by the first call of the process, from whichever thread, and read-only from then on.
// NULL when a stream does not inflate.
const projection_model* built_in_projection_model();

const reference_set& built_in_reference_set();

}  // namespace kob::face_recognition
