/*
 * Whitens the means with the Cholesky factor of `within`, finds the main axes of the result, and
 * maps these back to the original coordinates.
 */
#include "training/face_recognition/discriminant.h"

namespace kob::training {
namespace {

void orthonormalize(matrix& basis) {
  // With gram = L × Lᵀ, the columns of basis × L⁻ᵀ are orthonormal. They must be independent, or
  // factorize may throw.
  matrix gram = basis.transpose() * basis;
  factorize(gram);
  gram.triangularView<Eigen::Lower>().transpose().solveInPlace<Eigen::OnTheRight>(basis);
}

// Of samples × samplesᵀ, by subspace iteration: only a few of thousands are wanted.
eigensystem principal_axes(const matrix& samples, Eigen::Index count) {
  constexpr int rounds = 5;
  // Iterating twice the wanted number of axes makes the wanted ones converge faster.
  matrix basis = samples.leftCols(std::min(2 * count, samples.rows()));
  for (int round = 0; round < rounds; ++round) {
    basis = samples * (samples.transpose() * basis);
    orthonormalize(basis);
  }
  const matrix projected = basis.transpose() * samples;
  const eigensystem small = largest_eigenvectors(projected * projected.transpose(), count);
  return {small.values, basis * small.vectors};
}

}  // namespace

discriminant find_discriminant(matrix within, matrix means, Eigen::Index count) {
  factorize(within);
  within.triangularView<Eigen::Lower>().solveInPlace(means);
  eigensystem axes = means.rows() > means.cols()
                         ? principal_axes(means, count)
                         : largest_eigenvectors(means * means.transpose(), count);
  // For y = Lᵀx, xᵀ × within × x equals yᵀy, so axes of unit length become directions of unit
  // variance.
  within.triangularView<Eigen::Lower>().transpose().solveInPlace(axes.vectors);
  return {std::move(axes.vectors), std::move(axes.values)};
}

}  // namespace kob::training
