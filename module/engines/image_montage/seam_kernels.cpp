/*
 * Computes squared gray differences between two rows of pixels, then sums costs down the rows in
 * place, each row building on the finished one above. find_seam() adds the forbidden costs between
 * the two steps and afterwards walks back up through the totals.
 */
#include "module/engines/image_montage/seam_kernels.h"

#include "image/colour.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/image_montage/seam_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::image_montage::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::CappedTag<int32_t, cost_row_padding> d32;
constexpr int lanes = hn::MaxLanes(d32);

// The whole weighted sum fits the low half of a pixel's lane, so 16-bit products do.
HWY_INLINE auto load_gray(const uint8_t* rgba) {
  constexpr hn::Repartition<uint8_t, decltype(d32)> d8;
  constexpr hn::Repartition<uint16_t, decltype(d32)> d16;
  const auto pairs = hn::BitCast(d16, hn::LoadU(d8, rgba));
  const auto weights = [&](int low, int high)
                           HWY_ATTR { return hn::BitCast(d16, hn::Set(d32, low | high << 16)); };
  // The low half becomes 77 R + 151 G and the high half 28 B, alpha having weight 0. The weights
  // add up to 256, so white gives 65280, which still fits 16 bits, and 65280 >> 8 = 255.
  const auto halves = hn::BitCast(d32, (pairs & hn::Set(d16, 0xFF)) * weights(77, 28) +
                                           hn::ShiftRight<8>(pairs) * weights(151, 0));
  return hn::ShiftRight<8>(halves + hn::ShiftRight<16>(halves)) & hn::Set(d32, 0xFF);
}

}  // namespace

void square_gray_differences(const uint8_t* a, const uint8_t* b, int count, int32_t* squares) {
  // A vector would run past so short a row.
  if (count < lanes) {
    for (int i = 0; i < count; ++i) {
      const int difference = gray_of(rgb_at(a, i)) - gray_of(rgb_at(b, i));
      squares[i] = difference * difference;
    }
    return;
  }
  for (int next = 0; next < count; next += lanes) {
    const ptrdiff_t i = std::min(next, count - lanes);  // the last vector overlaps
    const auto difference = load_gray(a + 4 * i) - load_gray(b + 4 * i);
    hn::StoreU(difference * difference, d32, squares + i);
  }
}

void accumulate_costs(plane<int32_t> costs) {
  constexpr int32_t wall = INT32_MAX;
  // A capped total plus one pixel's cost stays below the wall, so sums cannot overflow and the
  // walk back never steps outside the band.
  const auto ceiling = hn::Set(d32, wall - max_pixel_cost - 1);  // for seams of 16,000 steps
  for (int y = 1; y < costs.height; ++y) {
    int32_t* above = costs.row(y - 1);
    int32_t* row = costs.row(y);
    // Set only now, because the stores for the row above spilled into its padding.
    above[-1] = above[costs.width] = wall;
    // The last vector may start at width - 1, so with 16 lanes its load at x + 1 ends at width +
    // 15, the last padding value.
    for (int x = 0; x < costs.width; x += lanes) {
      const auto outer = hn::Min(hn::LoadU(d32, above + x - 1), hn::LoadU(d32, above + x + 1));
      const auto cheapest = hn::Min(hn::Min(hn::LoadU(d32, above + x), ceiling), outer);
      hn::StoreU(hn::LoadU(d32, row + x) + cheapest, d32, row + x);
    }
  }
}

}  // namespace kob::image_montage::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::image_montage {

HWY_EXPORT(square_gray_differences);
HWY_EXPORT(accumulate_costs);

void square_gray_differences(const uint8_t* a, const uint8_t* b, int count, int32_t* squares) {
  HWY_DYNAMIC_DISPATCH(square_gray_differences)(a, b, count, squares);
}

void accumulate_costs(plane<int32_t> costs) { HWY_DYNAMIC_DISPATCH(accumulate_costs)(costs); }

}  // namespace kob::image_montage
#endif
