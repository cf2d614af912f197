/*
 * Computes dot products in 32 interleaved partial sums, whatever the vector width, and folds them
 * in one fixed order. The code is compiled once per target, and the exported function picks a
 * version at run time.
 */
#include "module/engines/face_recognition/landmarks/regression_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/face_recognition/landmarks/regression_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "module/engines/face_recognition/ordered_sum-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kob::face_recognition::HWY_NAMESPACE {

float dot_product(const float* a, const float* b, size_t count) {
  constexpr size_t partial_sums = 32;
  constexpr hn::CappedTag<float, partial_sums> d;
  constexpr size_t lanes = hn::MaxLanes(d);

  // Sum k collects the products k, k + 32, k + 64 and so on: eight vectors of 4 lanes or two of 16
  // hold the same numbers.
  hn::Vec<decltype(d)> sums[partial_sums / lanes];
  for (auto& sum : sums) sum = hn::Zero(d);
  for (size_t i = 0; i < count;) {
    for (auto& sum : sums) {
      // MulAdd would fuse on some targets only, and so round differently there.
      sum += hn::LoadU(d, a + i) * hn::LoadU(d, b + i);
      i += lanes;
    }
  }
  // Continues the halving of fold: upper pair onto lower, then the last two.
  float last[4];
  hn::StoreU(fold(d, sums), quad, last);
  return (last[0] + last[2]) + (last[1] + last[3]);
}

}  // namespace kob::face_recognition::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::face_recognition {

HWY_EXPORT(dot_product);

float dot_product(std::span<const float> a, const float* b) {
  return HWY_DYNAMIC_DISPATCH(dot_product)(a.data(), b, a.size());
}

}  // namespace kob::face_recognition
#endif
