/*
 * Holds the vector code of the three samplers and the functions that dispatch to it. Each sampler
 * turns destination pixels into source positions, splits these into a whole pixel and a fraction,
 * gathers the four pixels around and blends them. sample_upright works in integers with 8 fraction
 * bits, the other two in floats. They share the gathering but differ in how they treat the border
 * and round, so their steps are not interchangeable.
 */
#include "module/engines/face_recognition/sampling.h"

#undef HWY_TARGET_INCLUDE
// foreach_target includes this very file again for each further target, so the path has to match
// its place in the tree.
#define HWY_TARGET_INCLUDE "module/engines/face_recognition/sampling_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::face_recognition::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// The cap of 16 lanes makes every vector width divide sampling_width_step, so the loops need no
// code for a remainder.
constexpr hn::CappedTag<float, sampling_width_step> df;
constexpr hn::RebindToSigned<decltype(df)> di;
constexpr hn::Rebind<uint8_t, decltype(df)> d8;
constexpr int lanes = hn::MaxLanes(df);
using floats = hn::Vec<decltype(df)>;
using ints = hn::Vec<decltype(di)>;

HWY_INLINE ints all(int32_t value) { return hn::Set(di, value); }
HWY_INLINE floats all(float value) { return hn::Set(df, value); }

template <typename V>
struct corners {
  V top_left;
  V top_right;
  V bottom_left;
  V bottom_right;
};

// Each load takes four bytes. Those of the upper row start at the two pixels and those of the lower
// row end with them, so that neither leaves the image.
HWY_INLINE corners<ints> gather_corners(plane<const uint8_t> src, ints offsets) {
  const ints top = hn::GatherOffset(di, reinterpret_cast<const int32_t*>(src.data), offsets);
  const ints bottom =
      hn::GatherOffset(di, reinterpret_cast<const int32_t*>(src.row(1) - 2), offsets);
  // For offset k the upper load holds bytes k to k + 3, its pixels lowest; the lower one holds k -
  // 2 to k + 1 of the next row, its pixels highest. The mask also removes the sign bits that a
  // signed shift by 24 drags in.
  const ints byte = all(0xFF);
  return {top & byte, hn::ShiftRight<8>(top) & byte, hn::ShiftRight<16>(bottom) & byte,
          hn::ShiftRight<24>(bottom) & byte};
}

HWY_INLINE corners<floats> gather_float_corners(plane<const uint8_t> src, ints offsets) {
  const corners<ints> p = gather_corners(src, offsets);
  return {hn::ConvertTo(df, p.top_left), hn::ConvertTo(df, p.top_right),
          hn::ConvertTo(df, p.bottom_left), hn::ConvertTo(df, p.bottom_right)};
}

// A coordinate as a whole pixel and the way to the next.
template <typename V>
struct split {
  ints whole;
  V fraction;
};

HWY_INLINE split<floats> split_float(floats position) {
  // Floor, not truncation, keeps the fraction from 0 up to 1 on negative positions too: -0.25
  // becomes -1 and 0.75.
  const floats whole = hn::Floor(position);
  return {hn::ConvertTo(di, whole), position - whole};
}

// The last pixel is reached as the whole way from the one before it.
HWY_INLINE split<ints> split_fixed(ints position, int origin, int size) {
  // Position 700 from origin 10 gives pixel 2 + 10 = 12 and fraction 700 - 512 = 188. Only the
  // upper end is limited below, so origin and area must not lead before pixel 0.
  const ints whole = hn::ShiftRight<8>(position) + all(origin);
  const ints limit = all(size - 2);
  return {hn::Min(whole, limit), hn::IfThenElse(whole > limit, all(255), position & all(255))};
}

// The weights add up to 255, so two blends in a row reach at most 255 × 255 × 255, which fits 32
// bits.
HWY_INLINE ints blend(ints first, ints second, ints fraction) {
  return fraction * second + (all(255) - fraction) * first;
}

HWY_INLINE floats blend(floats first, floats second, floats fraction) {
  return first * (all(1.0f) - fraction) + second * fraction;
}

template <typename V>
HWY_INLINE V blend(const corners<V>& p, V fx, V fy) {
  return blend(blend(p.top_left, p.top_right, fx), blend(p.bottom_left, p.bottom_right, fx), fy);
}

struct offsets {
  floats x;
  floats y;
};

// The pixels from (x, y) on, turned about the transform's origin.
HWY_INLINE offsets turn(const similarity_transform& t, int x, int y) {
  // The result leaves out `to`, because sample_aligned has to divide the turned offset by its
  // magnification before adding it.
  const floats u = hn::ConvertTo(df, hn::Iota(di, 0) + all(x)) - all(t.from.x);
  const float v = static_cast<float>(y) - t.from.y;
  return {all(t.a) * u - all(t.b * v), all(t.b) * u + all(t.a * v)};
}

// Writes one byte per lane; DemoteTo saturates to 0 to 255.
HWY_INLINE void store(ints values, uint8_t* to) { hn::StoreU(hn::DemoteTo(d8, values), d8, to); }

}  // namespace

// Writes whole vectors: an area whose width is no multiple of the step would be overrun on the
// right.
void sample_upright(plane<const uint8_t> src, kob_point origin, int step, plane<uint8_t> dst,
                    kob_rect area) {
  for (int y = area.top; y < area.bottom; ++y) {
    const split<ints> row = split_fixed(all(y) * all(step), origin.y, src.height);
    for (int x = area.left; x < area.right; x += lanes) {
      const split<ints> column =
          split_fixed((hn::Iota(di, 0) + all(x)) * all(step), origin.x, src.width);
      const corners<ints> p = gather_corners(src, row.whole * all(src.stride) + column.whole);
      // Shifting by 16 divides by 65536, not by 255 × 255, so a uniform 255 comes out as 253.
      store(hn::ShiftRight<16>(blend(p, column.fraction, row.fraction)), &dst.at(x, y));
    }
  }
}

void sample_rotated(plane<const uint8_t> src, similarity_transform dst_to_src, plane<uint8_t> dst,
                    kob_rect area) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; x += lanes) {
      const offsets turned = turn(dst_to_src, x, y);
      const auto [column, fx] = split_float(turned.x + all(dst_to_src.to.x));
      const auto [row, fy] = split_float(turned.y + all(dst_to_src.to.y));
      // Only the whole pixel is clamped, not the fraction. In a source 100 wide, column 120.25
      // blends pixels 98 and 99 with weights 0.75 and 0.25.
      const auto [p00, p10, p01, p11] =
          gather_float_corners(src, hn::Clamp(row, all(0), all(src.height - 2)) * all(src.stride) +
                                        hn::Clamp(column, all(0), all(src.width - 2)));
      // Equals blend() in exact arithmetic, but floats can round differently in this form.
      const floats value =
          p00 + (p10 - p00) * fx + (p01 - p00) * fy + fx * fy * (p00 + p11 - p10 - p01);
      store(hn::NearestInt(value), &dst.at(x, y));
    }
  }
}

void sample_aligned(plane<const uint8_t> src, similarity_transform dst_to_src, float magnification,
                    plane<uint8_t> dst) {
  // Keeps the row below within the image. For 100 × 50 pixels the valid indexes are 1 to 4897.
  const ints end = all(src.width * (src.height - 1) - 2);
  for (int y = 0; y < dst.height; ++y) {
    for (int x = 0; x < dst.width; x += lanes) {
      const offsets turned = turn(dst_to_src, x, y);
      const auto [column, fx] = split_float(all(dst_to_src.to.x) + turned.x / all(magnification));
      const auto [row, fy] = split_float(all(dst_to_src.to.y) + turned.y / all(magnification));
      // Only the index is tested, not the column: at width 100, row 3 and column -1 give 299, the
      // last pixel of row 2.
      const ints index = row * all(src.width) + column;
      const auto inside = hn::And(index > all(0), index < end);
      // Lanes outside load from index 0, a valid address, and are zeroed when stored.
      const floats value =
          blend(gather_float_corners(src, hn::IfThenElseZero(inside, index)), fx, fy);
      // ConvertTo truncates, which rounds down as no value is negative.
      store(hn::IfThenElseZero(inside, hn::ConvertTo(di, value)), &dst.at(x, y));
    }
  }
}

}  // namespace kob::face_recognition::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::face_recognition {

// These tables of per-target versions must exist once, hence HWY_ONCE around them.
HWY_EXPORT(sample_upright);
HWY_EXPORT(sample_rotated);
HWY_EXPORT(sample_aligned);

void sample_upright(plane<const uint8_t> src, kob_point origin, int step, plane<uint8_t> dst,
                    const kob_rect& area) {
  HWY_DYNAMIC_DISPATCH(sample_upright)(src, origin, step, dst, area);
}

void sample_rotated(plane<const uint8_t> src, const similarity_transform& dst_to_src,
                    plane<uint8_t> dst, const kob_rect& area) {
  HWY_DYNAMIC_DISPATCH(sample_rotated)(src, dst_to_src, dst, area);
}

void sample_aligned(plane<const uint8_t> src, const similarity_transform& dst_to_src,
                    float magnification, plane<uint8_t> dst) {
  HWY_DYNAMIC_DISPATCH(sample_aligned)(src, dst_to_src, magnification, dst);
}

}  // namespace kob::face_recognition
#endif
