// The vectors that the SVM learns from, and their dot products.
#pragma once

#include <array>

namespace kob::object_tracking {

inline constexpr int svm_vector_size = 1008;

using svm_vector_t = std::array<float, svm_vector_size>;
using svm_weights_t = std::array<double, svm_vector_size>;

// Summed in double precision, in the same order on every target.
double dot_product(const svm_vector_t& a, const svm_vector_t& b);
double dot_product(const svm_vector_t& a, const svm_weights_t& b);

}  // namespace kob::object_tracking
