/*
 * Fills an rgba32 destination by bilinear sampling in fixed point, one pixel to each 32-bit lane.
 * The destination is cut into bands of rows, and each band into strips one vector wide. A strip
 * works out its source columns and weights once; going down it, each destination row mixes two
 * sampled source rows. Positions are not checked here, so the caller must keep them inside the
 * source.
 */
#include "image/crop_resize_kernels.h"

#include <array>

#include "image/layout.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "image/crop_resize_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Two mixes in a row add twice this many bits to an 8-bit channel, and the sum must fit a signed
// 32-bit lane, so the value cannot go above 11.
constexpr int bits = resample_fraction_bits;
constexpr int fraction_mask = (1 << bits) - 1;
constexpr int band_height = 16;  // rows whose source stays in the cache from strip to strip

template <class D>
HWY_INLINE hn::Vec<D> load_pixels(D d, const uint8_t* rgba) {
  return hn::BitCast(d, hn::LoadU(hn::Repartition<uint8_t, D>(), rgba));
}

// Adds `bits` to the precision.
template <class V>
HWY_INLINE V mix(V first, V second, V weight) {
  // With a weight of half of 1 << bits, 10 and 20 give 15 << bits.
  return hn::ShiftLeft<bits>(first) + (second - first) * weight;
}

// A vector of destination columns: where they find their two source pixels, and how they mix them.
template <class D>
class strip {
 public:
  using V = hn::Vec<D>;
  static constexpr int width = hn::MaxLanes(D());

  struct colours {
    V r;
    V g;
    V b;
  };

  strip(resample_axis axis, int x, int src_width) {
    std::array<int32_t, width> columns;
    std::array<int32_t, width> weights;
    for (int i = 0; i < width; ++i) {
      // The whole part is the left source pixel, the fraction the weight of its right neighbour. A
      // step of 1.5 from 0 gives columns 0, 1, 3, 4 and weights of 0, a half, 0, a half.
      const int64_t position = axis.start + (x + i) * axis.step;
      columns[i] = static_cast<int32_t>(position >> bits);
      weights[i] = static_cast<int32_t>(position & fraction_mask);
    }
    origin_ = columns.front();
    // The second comparison is strict because sample() also loads a vector one pixel further on.
    // With four lanes, columns 0 to 3 are dense if the source is at least 5 wide; columns 0, 1, 3,
    // 4 span too much and are gathered.
    is_dense_ = columns.back() - origin_ < width && origin_ + width < src_width;
    first_ = hn::LoadU(d, columns.data()) - hn::Set(d, origin_);
    // At the right edge the second pixel falls back to the last column, so nothing beyond the row
    // is read.
    second_ = hn::Min(first_ + hn::Set(d, 1), hn::Set(d, src_width - 1 - origin_));
    weight_ = hn::LoadU(d, weights.data());
  }

  HWY_INLINE colours sample(const uint8_t* row) const {
    const uint8_t* from = row + 4 * origin_;
    if (is_dense_) {
      const auto order = hn::IndicesFromVec(d, first_);
      return across(hn::TableLookupLanes(load_pixels(d, from), order),
                    hn::TableLookupLanes(load_pixels(d, from + 4), order));
    }
    const auto* pixels = reinterpret_cast<const int32_t*>(from);
    // The offsets count bytes, hence the shift by 2 for pixels of four bytes.
    return across(hn::GatherOffset(d, pixels, hn::ShiftLeft<2>(first_)),
                  hn::GatherOffset(d, pixels, hn::ShiftLeft<2>(second_)));
  }

 private:
  static constexpr D d{};

  HWY_INLINE colours across(V left, V right) const {
    const V byte = hn::Set(d, 0xFF);
    return {mix(left & byte, right & byte, weight_),
            mix(hn::ShiftRight<8>(left) & byte, hn::ShiftRight<8>(right) & byte, weight_),
            mix(hn::ShiftRight<16>(left) & byte, hn::ShiftRight<16>(right) & byte, weight_)};
  }

  V first_;  // source columns, from the origin
  V second_;
  V weight_;
  ptrdiff_t origin_;
  bool is_dense_;  // a vector at the origin holds every first pixel, so nothing need be gathered
};

// Going down a strip, the lower source row of one step is usually the upper one of the next.
template <class D>
void fill_strip(D d, const strip<D>& columns, plane<uint8_t> dst, plane<const uint8_t> src,
                resample_axis rows) {
  // No source row is -1, so the first step samples both of its rows.
  int lower_row = -1;
  typename strip<D>::colours lower = {hn::Zero(d), hn::Zero(d), hn::Zero(d)};
  for (int y = 0; y < dst.height; ++y) {
    const int64_t position = rows.start + y * rows.step;
    const auto row = static_cast<int>(position >> bits);
    const auto upper = row == lower_row ? lower : columns.sample(src.row(row));
    // On the last source row the lower row is that row again, and the mix returns it unchanged.
    lower_row = std::min(row + 1, src.height - 1);
    lower = columns.sample(src.row(lower_row));

    const auto weight = hn::Set(d, static_cast<int32_t>(position & fraction_mask));
    const auto r = hn::ShiftRight<2 * bits>(mix(upper.r, lower.r, weight));
    const auto g = hn::ShiftRight<2 * bits>(mix(upper.g, lower.g, weight));
    const auto b = hn::ShiftRight<2 * bits>(mix(upper.b, lower.b, weight));
    // Keeps only the top byte of the destination pixel, so the alpha of the source is never used.
    const auto alpha = hn::AndNot(hn::Set(d, 0xFFFFFF), load_pixels(d, dst.row(y)));
    const hn::Repartition<uint8_t, D> d8;
    hn::StoreU(hn::BitCast(d8, r | hn::ShiftLeft<8>(g) | hn::ShiftLeft<16>(b) | alpha), d8,
               dst.row(y));
  }
}

// The destination is at least a strip wide, and its last strip overlaps the one before.
template <class D>
void fill_strips(D d, const kob_image& dst, const kob_image& src, resample_axis x,
                 resample_axis y) {
  constexpr int width = strip<D>::width;
  const plane<uint8_t> to = first_plane(dst);
  const plane<const uint8_t> from = first_plane(src);
  for (int top = 0; top < dst.height; top += band_height) {
    const int bottom = std::min(top + band_height, dst.height);
    for (int next = 0; next < dst.width; next += width) {
      // For a width of 10 and four lanes the strips start at 0, 4 and 6. Columns 6 and 7 are
      // computed twice, from the same positions.
      const int left = std::min(next, dst.width - width);
      // The plane counts columns in bytes, hence the factor 4. As the cropped strip counts its
      // rows from 0, the start of the axis moves down with `top`.
      fill_strip(d, strip<D>(x, left, src.width),
                 to.cropped({4 * left, top, 4 * (left + width), bottom}), from,
                 {y.start + top * y.step, y.step});
    }
  }
}

}  // namespace

void sample_rgba_bilinear(const kob_image& dst, const kob_image& src, resample_axis x,
                          resample_axis y) {
  constexpr hn::ScalableTag<int32_t> wide;
  if (dst.width >= static_cast<int>(hn::MaxLanes(wide))) {
    fill_strips(wide, dst, src, x, y);
  } else {
    // Vectors of one lane make strips one pixel wide, which fit any destination too narrow for a
    // full vector.
    fill_strips(hn::CappedTag<int32_t, 1>(), dst, src, x, y);
  }
}

}  // namespace kob::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob {

HWY_EXPORT(sample_rgba_bilinear);

void sample_rgba_bilinear(const kob_image& dst, const kob_image& src, resample_axis x,
                          resample_axis y) {
  HWY_DYNAMIC_DISPATCH(sample_rgba_bilinear)(dst, src, x, y);
}

}  // namespace kob
#endif
