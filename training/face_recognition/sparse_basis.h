// The sparse first step of the projection. Its rows come in groups, each of which looks at one
// region of the face and at that region's mirror image.
#pragma once

#include <vector>

#include "module/engines/face_recognition/features/projection_model.h"
#include "training/face_recognition/linear_algebra.h"

namespace kob::training {

// The last row is kept for a constant.
inline constexpr int fitted_rows = face_recognition::feature_size - 1;
inline constexpr int samples_in_a_row = face_recognition::sparse_entries /
                                        face_recognition::sample_values /
                                        face_recognition::feature_size;

struct row_group {
  std::vector<int> columns;  // of the descriptor; whole samples, in increasing order
  int rows;
};

// In the order of the rows. With the last row they have as many entries as whole samples can fill.
std::vector<row_group> group_rows();

// One column for each row of the projection, zero outside its group's columns. The `targets` can be
// mixed from them with the least error on descriptors of that `covariance`.
matrix fit_sparse_basis(const std::vector<row_group>& groups, const matrix& targets,
                        const matrix& covariance);

}  // namespace kob::training
