#include "module/engines/panorama/global_motion_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/panorama/global_motion_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::panorama::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::ScalableTag<uint8_t> d8;
constexpr hn::ScalableTag<uint64_t> d64;
using bytes = hn::Vec<decltype(d8)>;

HWY_INLINE bytes absolute_difference(bytes a, bytes b) {
  return hn::Or(hn::SaturatedSub(a, b), hn::SaturatedSub(b, a));
}

}  // namespace

int sum_of_absolute_differences(const uint8_t* a, const uint8_t* b, int count) {
  const int block = static_cast<int>(hn::Lanes(d8));
  auto sum = hn::Zero(d64);
  int x = 0;
  for (; x + block <= count; x += block) {
    sum += hn::SumsOf8(absolute_difference(hn::LoadU(d8, a + x), hn::LoadU(d8, b + x)));
  }
  if (x < count && count >= block) {
    // The last whole block, less the bytes that were counted already.
    const int start = count - block;
    const auto fresh = hn::Not(hn::FirstN(d8, x - start));
    const bytes difference = absolute_difference(hn::LoadU(d8, a + start), hn::LoadU(d8, b + start));
    sum += hn::SumsOf8(hn::IfThenElseZero(fresh, difference));
    x = count;
  }
  int total = static_cast<int>(hn::GetLane(hn::SumOfLanes(d64, sum)));
  for (; x < count; ++x) total += a[x] > b[x] ? a[x] - b[x] : b[x] - a[x];
  return total;
}

}  // namespace kob::panorama::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::panorama {

HWY_EXPORT(sum_of_absolute_differences);

int sum_of_absolute_differences(const uint8_t* a, const uint8_t* b, int count) {
  return HWY_DYNAMIC_DISPATCH(sum_of_absolute_differences)(a, b, count);
}

}  // namespace kob::panorama
#endif
