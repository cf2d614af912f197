/*
 * Hands Eigen's column-major matrices straight to LAPACK and turns a nonzero info into an
 * exception.
 */
#include "training/face_recognition/linear_algebra.h"

#include <stdexcept>
#include <vector>

// LAPACK, as OpenBLAS carries it.
extern "C" {
void spotrf_(const char* triangle, const int* n, float* a, const int* stride, int* info);
void ssyevd_(const char* job, const char* triangle, const int* n, float* a, const int* stride,
             float* values, float* work, const int* work_size, int* integers,
             const int* integers_size, int* info);
}

namespace kob::training {

void add_scatter(matrix& scatter, const matrix& samples) {
  scatter.selfadjointView<Eigen::Lower>().rankUpdate(samples);
}

void factorize(matrix& lower) {
  const int n = lower.rows();
  int info = 0;
  // The part above the diagonal keeps its old values, so callers must read the factor through a
  // lower triangular view.
  spotrf_("L", &n, lower.data(), &n, &info);
  if (info != 0) throw std::runtime_error("the matrix is not positive definite");
}

eigensystem largest_eigenvectors(matrix lower, Eigen::Index count) {
  const int n = lower.rows();
  // The least workspace that ssyevd accepts when vectors are wanted: 20601 for n = 100. It fits an
  // int up to n = 32766.
  const int work_size = 1 + 6 * n + 2 * n * n;
  const int integers_size = 3 + 5 * n;
  std::vector<float> work(work_size);
  std::vector<int> integers(integers_size);
  vector values(n);
  int info = 0;
  ssyevd_("V", "L", &n, lower.data(), &n, values.data(), work.data(), &work_size, integers.data(),
          &integers_size, &info);
  if (info != 0) throw std::runtime_error("the eigenvalues did not converge");
  // LAPACK sorts the values in ascending order and puts the vectors in `lower`, so the last
  // `count` are taken backwards.
  return {values.tail(count).reverse(), lower.rightCols(count).rowwise().reverse()};
}

}  // namespace kob::training
