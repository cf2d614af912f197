/*
 * Computes one output row of the box filter at a cost per pixel that does not grow with the
 * radius. slide_column_sums must run first for each row: it updates the column sums and turns them
 * into running totals. window_means then gets the sum of any window as the difference of two
 * totals and divides it by the number of pixels. The code is built once for each Highway target,
 * and the functions at the end choose among the builds at run time.
 */
#include "module/engines/skin_smoothing/maps/box_filter_kernels.h"

#undef HWY_TARGET_INCLUDE
// Must be this file's own path, because foreach_target.h includes it again for each further
// target.
#define HWY_TARGET_INCLUDE "module/engines/skin_smoothing/maps/box_filter_kernels.cpp"
#include <hwy/foreach_target.h>

#include "module/engines/skin_smoothing/vectors-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kob::skin_smoothing::HWY_NAMESPACE {
namespace {

constexpr hn::ScalableTag<uint32_t> du32;
constexpr hn::ScalableTag<int32_t> d32;
constexpr hn::ScalableTag<float> df;
constexpr hn::Rebind<uint8_t, hn::ScalableTag<uint32_t>> d8_quarter;
using sums = hn::Vec<decltype(du32)>;
constexpr int sum_lanes = hn::MaxLanes(du32);

// Up to this many pixels, half a pixel's share outweighs the rounding of a float quotient.
constexpr int64_t largest_float_window = 8192;

// Each lane plus all the lanes before it.
template <int Distance = 1>
HWY_INLINE sums running_total(sums v) {
  // The distance doubles until it spans the vector. With four lanes a, b, c, d, the first step
  // gives a, a+b, b+c, c+d, and the second adds the lanes two places back to complete the totals.
  if constexpr (Distance == sum_lanes) {
    return v;
  } else {
    const auto from = hn::Iota(d32, -Distance);
    const sums moved =
        hn::TableLookupLanes(v, hn::IndicesFromVec(du32, hn::Max(from, hn::Zero(d32))));
    return running_total<2 * Distance>(v + hn::IfThenZeroElse(hn::FirstN(du32, Distance), moved));
  }
}

HWY_INLINE uint8_t clipped_mean(const uint32_t* cumulative, int width, int radius, int rows,
                                int x) {
  // The window is cut at both ends and the divisor shrinks with it. With radius 2, x = 0 and 3
  // rows, it spans columns 0 to 2 and holds 9 pixels: a sum of 40 gives 44 / 9 = 4, and 41 gives
  // 45 / 9 = 5.
  const int left = std::max(x - radius, 0);
  const int right = x + std::min(radius + 1, width - x);
  const uint32_t count = rows * (right - left);
  return (cumulative[right] - cumulative[left] + count / 2) / count;
}

}  // namespace

void slide_column_sums(const uint8_t* entering, const uint8_t* leaving, int width,
                       uint32_t* column_sums, uint32_t* cumulative) {
  const auto last_lane = hn::IndicesFromVec(du32, hn::Set(d32, sum_lanes - 1));
  sums before = hn::Zero(du32);
  cumulative[0] = 0;
  int x = 0;
  for (; x <= width - sum_lanes; x += sum_lanes) {
    const sums columns = hn::LoadU(du32, column_sums + x) +
                         hn::PromoteTo(du32, hn::LoadU(d8_quarter, entering + x)) -
                         hn::PromoteTo(du32, hn::LoadU(d8_quarter, leaving + x));
    hn::StoreU(columns, du32, column_sums + x);
    const sums total = running_total(columns);
    hn::StoreU(before + total, du32, cumulative + x + 1);
    // Carries the total of all columns so far into the next vector.
    before = before + hn::TableLookupLanes(total, last_lane);
  }
  for (; x < width; ++x) {
    // The difference may be negative. Unsigned wrap-around still gives the right sum.
    column_sums[x] += entering[x] - leaving[x];
    cumulative[x + 1] = cumulative[x] + column_sums[x];
  }
}

void window_means(const uint32_t* cumulative, int width, int radius, int rows, uint8_t* means) {
  const int64_t count = int64_t{rows} * (2 * radius + 1);
  int x = 0;
  for (; x < std::min(radius, width); ++x) {
    means[x] = clipped_mean(cumulative, width, radius, rows, x);
  }
  // Sums here are at most 255 × 8192, which a float holds exactly. Full windows qualify up to
  // radius 44 (89 × 89 = 7921), while radius 45 gives 8281 and takes the integer path.
  if (count <= largest_float_window) {
    const int64_t half_count = count / 2;
    // The extra 0.5 keeps quotients clear of whole numbers before truncation. For 9 pixels, a sum
    // of 41 gives 45.5 / 9, just above 5, and 40 gives 44.5 / 9, just below it.
    const auto rounding = hn::Set(df, static_cast<float>(half_count) + 0.5f);
    const auto reciprocal = hn::Set(df, 1.0f / static_cast<float>(count));
    // The bound keeps the last total read at index width, the final entry.
    for (; x <= width - radius - sum_lanes; x += sum_lanes) {
      const sums sum =
          hn::LoadU(du32, cumulative + x + radius + 1) - hn::LoadU(du32, cumulative + x - radius);
      const auto mean = (hn::ConvertTo(df, hn::BitCast(d32, sum)) + rounding) * reciprocal;
      hn::StoreU(hn::DemoteTo(d8_quarter, hn::ConvertTo(d32, mean)), d8_quarter, means + x);
    }
  }
  for (; x < width; ++x) means[x] = clipped_mean(cumulative, width, radius, rows, x);
}

}  // namespace kob::skin_smoothing::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::skin_smoothing {

HWY_EXPORT(slide_column_sums);
HWY_EXPORT(window_means);

void slide_column_sums(const uint8_t* entering, const uint8_t* leaving, int width,
                       uint32_t* column_sums, uint32_t* cumulative) {
  HWY_DYNAMIC_DISPATCH(slide_column_sums)(entering, leaving, width, column_sums, cumulative);
}

void window_means(const uint32_t* cumulative, int width, int radius, int rows, uint8_t* means) {
  HWY_DYNAMIC_DISPATCH(window_means)(cumulative, width, radius, rows, means);
}

}  // namespace kob::skin_smoothing
#endif
