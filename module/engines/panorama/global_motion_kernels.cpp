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

int sum_of_absolute_differences(plane<const uint8_t> a, plane<const uint8_t> b) {
  const int block = static_cast<int>(hn::Lanes(d8));
  const int whole = a.width / block * block;
  // The last whole block, less the bytes of the block before it.
  const int last = a.width - block;
  const auto fresh = hn::Not(hn::FirstN(d8, std::max(whole - last, 0)));
  const bool has_last = whole < a.width && a.width >= block;
  auto sum = hn::Zero(d64);
  int tail = 0;
  for (int y = 0; y < a.height; ++y) {
    const uint8_t* p = a.row(y);
    const uint8_t* q = b.row(y);
    for (int x = 0; x < whole; x += block) {
      sum += hn::SumsOf8(absolute_difference(hn::LoadU(d8, p + x), hn::LoadU(d8, q + x)));
    }
    if (has_last) {
      const bytes difference =
          absolute_difference(hn::LoadU(d8, p + last), hn::LoadU(d8, q + last));
      sum += hn::SumsOf8(hn::IfThenElseZero(fresh, difference));
    } else {
      for (int x = whole; x < a.width; ++x) tail += p[x] > q[x] ? p[x] - q[x] : q[x] - p[x];
    }
  }
  return static_cast<int>(hn::GetLane(hn::SumOfLanes(d64, sum))) + tail;
}

}  // namespace kob::panorama::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::panorama {

HWY_EXPORT(sum_of_absolute_differences);

int sum_of_absolute_differences(plane<const uint8_t> a, plane<const uint8_t> b) {
  return HWY_DYNAMIC_DISPATCH(sum_of_absolute_differences)(a, b);
}

}  // namespace kob::panorama
#endif
