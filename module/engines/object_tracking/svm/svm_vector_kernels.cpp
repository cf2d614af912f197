/*
 * Computes the dot products with SIMD. Highway compiles the part between the namespace macros once
 * for each target, and the public functions, compiled once, pick the best one for the running CPU.
 */
#include <numeric>

#include "module/engines/object_tracking/svm/svm_vector.h"

#undef HWY_TARGET_INCLUDE
// Must be this file's own path, as foreach_target.h includes it again for each target.
#define HWY_TARGET_INCLUDE "module/engines/object_tracking/svm/svm_vector_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::object_tracking::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::ScalableTag<double> d;
// Has as many floats as d has doubles, so a promoted load fills exactly one vector.
constexpr hn::Rebind<float, hn::ScalableTag<double>> d_narrow;
using doubles = hn::Vec<decltype(d)>;

// A whole number of vectors on every target, so that all of them round alike.
constexpr size_t partial_sums = 24;
constexpr size_t lanes = hn::MaxLanes(d);
// 1008 elements make 42 rounds of 24; vectors of 2, 4 or 8 doubles all divide 24.
static_assert(svm_vector_size % partial_sums == 0 && partial_sums % lanes == 0);

HWY_INLINE doubles load(const float* values) {
  return hn::PromoteTo(d, hn::LoadU(d_narrow, values));
}

HWY_INLINE doubles load(const double* values) { return hn::LoadU(d, values); }

template <typename T>
HWY_INLINE double dot(const float* a, const T* b) {
  doubles sums[partial_sums / lanes];
  for (doubles& sum : sums) sum = hn::Zero(d);
  for (size_t i = 0; i < svm_vector_size; i += partial_sums) {
    for (size_t k = 0; k < std::size(sums); ++k) {
      sums[k] += load(a + i + k * lanes) * load(b + i + k * lanes);
    }
  }
  std::array<double, partial_sums> parts;
  // Whatever the vector width, part p holds the sum of elements p, p + 24, p + 48 and so on.
  for (size_t k = 0; k < std::size(sums); ++k) hn::StoreU(sums[k], d, &parts[k * lanes]);
  return std::accumulate(parts.begin(), parts.end(), 0.0);
}

}  // namespace

double dot_vector(const float* a, const float* b) { return dot(a, b); }
double dot_weights(const float* a, const double* b) { return dot(a, b); }

}  // namespace kob::object_tracking::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::object_tracking {

HWY_EXPORT(dot_vector);
HWY_EXPORT(dot_weights);

double dot_product(const svm_vector_t& a, const svm_vector_t& b) {
  return HWY_DYNAMIC_DISPATCH(dot_vector)(a.data(), b.data());
}

double dot_product(const svm_vector_t& a, const svm_weights_t& b) {
  return HWY_DYNAMIC_DISPATCH(dot_weights)(a.data(), b.data());
}

}  // namespace kob::object_tracking
#endif
