/*
 * Does the two-point warp several pixels at a time in 32-bit integers. The code between the
 * Highway namespace macros is compiled once per instruction set, and the part under HWY_ONCE picks
 * one of the results at run time. Callers ask fits_lanes() first: the narrow arithmetic, the
 * gathers and the row loop all rely on the limits that it tests.
 */
#include "image/warp_kernels.h"

#include <cstdlib>

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must follow the file if
// that moves.
#define HWY_TARGET_INCLUDE "image/warp_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::ScalableTag<int32_t> d32;
constexpr hn::ScalableTag<float> df;
constexpr hn::Rebind<uint8_t, decltype(d32)> d8;
using ints = hn::Vec<decltype(d32)>;
constexpr int lane_count = hn::MaxLanes(d32);

// Keeps the low 32 bits only; the limits in fits_lanes() make the positions and steps fit.
HWY_INLINE ints all(int64_t value) { return hn::Set(d32, static_cast<int32_t>(value)); }

// Division that truncates toward zero, for quotients below 2^20. The reciprocal is made a little
// too small, so that the estimate is right or one short.
class divisor {
 public:
  explicit divisor(int64_t value)
      : value_(all(value)),
        reciprocal_(hn::Set(df, static_cast<float>((1 - 0x1p-21) / static_cast<double>(value)))) {}

  HWY_INLINE ints into(ints dividend) const {
    const ints size = hn::Abs(dividend);
    const ints estimate = hn::ConvertTo(d32, hn::ConvertTo(df, size) * reciprocal_);
    // A true mask lane is -1, so subtracting it adds the missing one. For 100 / 10 the estimate is
    // 9, the remainder 10 exceeds 9, and the quotient becomes 10.
    const ints quotient =
        estimate - hn::VecFromMask(d32, size - estimate * value_ > value_ - all(1));
    // The sign is 0 or -1, and (q ^ -1) + 1 is -q: -100 / 10 gives -10.
    const ints sign = hn::BroadcastSignBit(dividend);
    return (quotient ^ sign) - sign;
  }

 private:
  ints value_;
  hn::Vec<decltype(df)> reciprocal_;
};

class sampler {
 public:
  sampler(plane<const uint8_t> src, int pixel_step, int64_t unit)
      : src_(src), step_(pixel_step), unit_(unit), by_unit_(unit), by_cross_((unit * unit) >> 4) {}

  HWY_INLINE ints at(ints position_x, ints position_y) const {
    const ints x = by_unit_.into(position_x);
    const ints y = by_unit_.into(position_y);
    const ints fx = position_x - x * all(unit_);
    const ints fy = position_y - y * all(unit_);
    // All lanes load, even those outside the source, so the corner is clamped to where a 2 × 2
    // block exists; their values are cleared below.
    const ints left = hn::Min(hn::Max(x, all(0)), all(src_.width - 2));
    const ints top = hn::Min(hn::Max(y, all(0)), all(src_.height - 2));
    const ints value = interpolate(top * all(src_.stride) + left * all(step_), fx, fy);
    // The sign bit of the OR is set as soon as one term is negative, which means x or y is below 0
    // or past the last pixel.
    const ints outside = x | y | (all(src_.width - 1) - x) | (all(src_.height - 1) - y);
    // The mask keeps the low byte, as the cast in sample() does; DemoteTo() alone would saturate.
    return hn::AndNot(hn::BroadcastSignBit(outside), value) & all(0xFF);
  }

 private:
  // The upper word begins with its two pixels and the lower word ends with its two, so that neither
  // reaches beyond the source.
  HWY_INLINE ints interpolate(ints offset, ints fx, ints fy) const {
    const auto* words = reinterpret_cast<const int32_t*>(src_.data);
    const ints upper = hn::GatherOffset(d32, words, offset);
    // The word's last byte is the lower right pixel, at stride + step, so the lower left one is
    // byte 3 - step: a shift by 16 for step 1 and by 8 for step 2.
    const ints lower = hn::GatherOffset(d32, words, offset + all(src_.stride + step_ - 3));
    const ints p00 = upper & all(0xFF);
    const ints p10 = hn::ShiftRightSame(upper, 8 * step_) & all(0xFF);
    const ints p01 = hn::ShiftRightSame(lower, 24 - 8 * step_) & all(0xFF);
    const ints p11 = hn::ShiftRight<24>(lower) & all(0xFF);
    const ints linear = fx * (p10 - p00) + fy * (p01 - p00);
    const ints cross = hn::ShiftRight<4>(fx * fy) * (p00 - p10 - p01 + p11);
    return p00 + by_unit_.into(linear) + by_cross_.into(cross);
  }

  plane<const uint8_t> src_;
  int step_;
  int64_t unit_;
  divisor by_unit_;
  divisor by_cross_;
};

}  // namespace

void warp_in_lanes(plane<const uint8_t> src, const similarity& transform, plane<uint8_t> dst,
                   int pixel_step) {
  const sampler source(src, pixel_step, transform.unit);
  const ints across_x = hn::Iota(d32, 0) * all(transform.cosine);
  const ints across_y = hn::Iota(d32, 0) * all(-transform.sine);
  for (int y = 0; y < dst.height; ++y) {
    for (int remaining = dst.width; remaining > 0; remaining -= lane_count) {
      // With width 20 and 8 lanes, x runs 0, 8, 12, and pixels 12 to 15 are computed twice. The
      // destination must be at least one vector wide.
      const int x = dst.width - std::max(remaining, lane_count);  // the last steps back to fit
      const wide_point start = transform.position_of(x, y);
      const ints values = source.at(all(start.x) + across_x, all(start.y) + across_y);
      hn::StoreU(hn::DemoteTo(d8, values), d8, &dst.at(x, y));
    }
  }
}

}  // namespace kob::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob {

HWY_EXPORT(warp_in_lanes);

bool fits_lanes(plane<const uint8_t> src, const similarity& transform, plane<uint8_t> dst,
                int pixel_step) {
  constexpr int most_lanes = 16;
  constexpr int64_t min_unit = 4;     // below it there is no cross term
  constexpr int64_t max_unit = 8192;  // keeps the cross term within 32 bits
  // Narrower sources have no 2 × 2 block to gather, and a narrower destination could not hold a
  // full store of 16 lanes.
  if (src.width < 2 || src.height < 2 || pixel_step > 2 || dst.width < most_lanes ||
      transform.unit < min_unit || transform.unit > max_unit) {
    return false;
  }
  // Positions are linear in the pixel, so the corners bound them all.
  const int64_t limit = std::min<int64_t>(transform.unit << 20, 1 << 30);
  // The limit keeps quotients below 2^20, as `divisor` needs, and positions below 2^30, so that
  // sums in a lane fit 32 bits.
  const auto is_near = [&](int x, int y) {
    const wide_point position = transform.position_of(x, y);
    return std::abs(position.x) < limit && std::abs(position.y) < limit;
  };
  return is_near(0, 0) && is_near(dst.width, 0) && is_near(0, dst.height) &&
         is_near(dst.width, dst.height);
}

void warp_in_lanes(plane<const uint8_t> src, const similarity& transform, plane<uint8_t> dst,
                   int pixel_step) {
  HWY_DYNAMIC_DISPATCH(warp_in_lanes)(src, transform, dst, pixel_step);
}

}  // namespace kob
#endif
