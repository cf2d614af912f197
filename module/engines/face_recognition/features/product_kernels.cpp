#include "module/engines/face_recognition/features/product_kernels.h"

#include <algorithm>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/face_recognition/features/product_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::face_recognition::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::ScalableTag<int16_t> d16;
constexpr hn::RepartitionToWide<decltype(d16)> d32;
constexpr size_t lanes = hn::MaxLanes(d16);
using shorts = hn::Vec<decltype(d16)>;
using ints = hn::Vec<decltype(d32)>;

// Calls `add(a, b)` for each pair of vectors, the last one filled up with zeros.
HWY_INLINE void for_each_pair(const int16_t* a, const int16_t* b, size_t count, auto add) {
  if (count < lanes) {
    int16_t few[2][lanes] = {};
    std::copy_n(a, count, few[0]);
    std::copy_n(b, count, few[1]);
    return add(hn::LoadU(d16, few[0]), hn::LoadU(d16, few[1]));
  }
  const size_t last = count - lanes;
  size_t i = 0;
  for (; i < last; i += lanes) add(hn::LoadU(d16, a + i), hn::LoadU(d16, b + i));
  add(hn::IfThenZeroElse(hn::FirstN(d16, i - last), hn::LoadU(d16, a + last)),
      hn::LoadU(d16, b + last));
}

// Unsigned, because some targets add their lanes with plain operators.
HWY_INLINE uint32_t total(ints sums) {
  constexpr hn::RebindToUnsigned<decltype(d32)> du;
  return hn::GetLane(hn::SumOfLanes(du, hn::BitCast(du, sums)));
}

}  // namespace

uint32_t sum_products(const int16_t* a, const int16_t* b, size_t count) {
  ints sums = hn::Zero(d32);
  ints other_sums = hn::Zero(d32);
  for_each_pair(a, b, count, [&](shorts x, shorts y) HWY_ATTR {
    sums = hn::ReorderWidenMulAccumulate(d32, x, y, sums, other_sums);
  });
  return total(sums + other_sums);
}

// A product has 22 bits left after its shift: bits 7 to 15 of its lower half, and bits 0 to 12 of
// its upper half, the last of them the sign.
uint32_t sum_scaled_products(const int16_t* a, const int16_t* b, size_t count) {
  constexpr hn::RebindToUnsigned<decltype(d16)> du16;
  const shorts low_weight = hn::Set(d16, 1);
  const shorts high_weight = hn::Set(d16, 1 << 6);
  ints low_sums = hn::Zero(d32);
  ints high_sums = hn::Zero(d32);
  ints other_sums = hn::Zero(d32);
  for_each_pair(a, b, count, [&](shorts x, shorts y) HWY_ATTR {
    const shorts low = hn::BitCast(d16, hn::ShiftRight<7>(hn::BitCast(du16, x * y)));
    const shorts high = hn::ShiftLeft<3>(hn::MulHigh(x, y));
    low_sums = hn::ReorderWidenMulAccumulate(d32, low, low_weight, low_sums, other_sums);
    high_sums = hn::ReorderWidenMulAccumulate(d32, high, high_weight, high_sums, other_sums);
  });
  return total(low_sums + high_sums + other_sums);
}

}  // namespace kob::face_recognition::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::face_recognition {

HWY_EXPORT(sum_products);
HWY_EXPORT(sum_scaled_products);

uint32_t sum_products(std::span<const int16_t> a, const int16_t* b) {
  return HWY_DYNAMIC_DISPATCH(sum_products)(a.data(), b, a.size());
}

uint32_t sum_scaled_products(std::span<const int16_t> a, const int16_t* b) {
  return HWY_DYNAMIC_DISPATCH(sum_scaled_products)(a.data(), b, a.size());
}

}  // namespace kob::face_recognition
#endif
