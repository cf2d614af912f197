/*
 * Adds up the absolute byte differences of two equal-sized planes, in vector code that Highway
 * builds once per instruction set. The public function at the end hands each call to the build
 * that suits the running CPU. A build gathers eight rows in vector lanes, folds them into the
 * total and only then looks at the limit.
 */
#include "module/engines/panorama/global_motion_kernels.h"

#undef HWY_TARGET_INCLUDE
// Highway includes this path again for each target, so it has to name the file itself.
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

// Of |a - b| over each eight bytes. x86 has an instruction for it, which this Highway lacks.
HWY_INLINE hn::Vec<decltype(d64)> sums_of_8_differences(bytes a, bytes b) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
  return {_mm512_sad_epu8(a.raw, b.raw)};
#elif HWY_TARGET == HWY_AVX2
  return {_mm256_sad_epu8(a.raw, b.raw)};
#elif HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
  return {_mm_sad_epu8(a.raw, b.raw)};
#else
  // At least one of the two saturating subtractions is 0, so their Or is the difference: 3 and 10
  // give 0 and 7, hence 7.
  return hn::SumsOf8(hn::Or(hn::SaturatedSub(a, b), hn::SaturatedSub(b, a)));
#endif
}

}  // namespace

int sum_of_absolute_differences(plane<const uint8_t> a, plane<const uint8_t> b, int limit) {
  constexpr int rows_per_check = 8;
  const int block = static_cast<int>(hn::Lanes(d8));
  const int whole = a.width / block * block;
  // The last whole block, less the bytes of the block before it.
  const int last = a.width - block;
  // At width 37 with 16-byte blocks, whole is 32 and last is 21, so the first 11 bytes are already
  // summed and only 5 are fresh.
  const auto fresh = hn::Not(hn::FirstN(d8, std::max(whole - last, 0)));
  const bool has_last = whole < a.width && a.width >= block;
  int64_t total = 0;
  for (int top = 0; top < a.height && total < limit; top += rows_per_check) {
    auto sum = hn::Zero(d64);
    for (int y = top; y < std::min(top + rows_per_check, a.height); ++y) {
      const uint8_t* p = a.row(y);
      const uint8_t* q = b.row(y);
      for (int x = 0; x < whole; x += block) {
        sum += sums_of_8_differences(hn::LoadU(d8, p + x), hn::LoadU(d8, q + x));
      }
      if (has_last) {
        // Where a byte of `a` is left out, `b`'s stands in for it.
        const bytes from_b = hn::LoadU(d8, q + last);
        const bytes from_a = hn::IfThenElse(fresh, hn::LoadU(d8, p + last), from_b);
        sum += sums_of_8_differences(from_a, from_b);
      } else {
        // Has bytes to add only where the row is narrower than one block; after an exact fit it
        // ends at once.
        for (int x = whole; x < a.width; ++x) total += p[x] > q[x] ? p[x] - q[x] : q[x] - p[x];
      }
    }
    total += static_cast<int64_t>(hn::GetLane(hn::SumOfLanes(d64, sum)));
  }
  return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

}  // namespace kob::panorama::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::panorama {

HWY_EXPORT(sum_of_absolute_differences);

int sum_of_absolute_differences(plane<const uint8_t> a, plane<const uint8_t> b, int limit) {
  return HWY_DYNAMIC_DISPATCH(sum_of_absolute_differences)(a, b, limit);
}

}  // namespace kob::panorama
#endif
