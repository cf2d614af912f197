// The few dense operations that the trainers need. Samples are columns.
#pragma once

#include <Eigen/Core>

namespace kob::training {

using matrix = Eigen::MatrixXf;
using vector = Eigen::VectorXf;

// Adds samples × samplesᵀ to the lower triangle of `scatter`.
void add_scatter(matrix& scatter, const matrix& samples);

// Replaces the lower triangle of a positive definite matrix by its Cholesky factor.
void factorize(matrix& lower);

struct eigensystem {
  vector values;  // largest first
  matrix vectors;
};

// Of a symmetric matrix, given by its lower triangle.
eigensystem largest_eigenvectors(matrix lower, Eigen::Index count);

}  // namespace kob::training
