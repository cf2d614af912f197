// Floating-point sums whose order does not depend on the vector width. Included once per target.
#if defined(KOB_ORDERED_SUM_INL_H) == defined(HWY_TARGET_TOGGLE)
#ifdef KOB_ORDERED_SUM_INL_H
#undef KOB_ORDERED_SUM_INL_H
#else
#define KOB_ORDERED_SUM_INL_H
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::face_recognition::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::Full128<float> quad;

template <typename D>
HWY_INLINE hn::Vec128<float> fold_vector(D d, hn::Vec<D> v) {
  if constexpr (hn::MaxLanes(d) == hn::MaxLanes(quad)) {
    return v;
  } else {
    constexpr hn::Half<D> half;
    return fold_vector(half, hn::LowerHalf(half, v) + hn::UpperHalf(half, v));
  }
}

// Takes the vectors as one row of values, and adds its upper half to its lower until four are left.
template <typename D, size_t Count>
HWY_INLINE hn::Vec128<float> fold(D d, hn::Vec<D> (&row)[Count]) {
  for (size_t half = Count / 2; half > 0; half /= 2) {
    for (size_t i = 0; i < half; ++i) row[i] += row[i + half];
  }
  return fold_vector(d, row[0]);
}

}  // namespace kob::face_recognition::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
