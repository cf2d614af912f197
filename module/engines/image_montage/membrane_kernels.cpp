/*
 * Interpolates the membrane between known values and adds the result to the patch, in Highway
 * vectors built once per target. fill_frame() reads all four edges of its frame, so fill_span()
 * must have filled them first. Sums stay in integers, scaled by the side, and pass through floats
 * only for the division. The functions at the end choose a build for the running processor.
 */
#include "module/engines/image_montage/membrane_kernels.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must name this very
// file.
#define HWY_TARGET_INCLUDE "module/engines/image_montage/membrane_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::image_montage::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// A vector holds whole pixels: one, or as many as the target has room for.
constexpr int channels = std::tuple_size_v<correction>;
constexpr hn::FixedTag<int32_t, channels> one_pixel;
constexpr hn::ScalableTag<int32_t> many_pixels;

template <class D>
constexpr int pixels_in = hn::MaxLanes(D()) / channels;

// In single precision, toward zero. The reciprocal of a power of two is exact.
template <class D>
HWY_INLINE hn::Vec<D> divide(D d, hn::Vec<D> sum, float reciprocal) {
  const hn::RebindToFloat<D> df;
  return hn::ConvertTo(d, hn::ConvertTo(df, sum) * hn::Set(df, reciprocal));
}

// Rows are at least a vector long, and the last vector of each overlaps the one before.
template <class D>
HWY_INLINE void fill_frame_rows(D d, correction* corner, ptrdiff_t stride, int side) {
  // Halved because the sum below holds two interpolations, each scaled by side. With side 4, x = y
  // = 1 and edges of 0 left, 40 right, 20 above and 60 below, it is 40 + 120, and 160 / 8 = 20.
  const float reciprocal = 0.5f / static_cast<float>(side);
  const auto pixel_of_lane = hn::ShiftRight<2>(hn::Iota(d, 0));
  const correction* top = corner;
  const correction* bottom = corner + side * stride;
  for (int y = 1; y < side; ++y) {
    correction* row = corner + y * stride;
    const auto left = hn::LoadDup128(d, row[0].data());
    const auto slope = hn::LoadDup128(d, row[side].data()) - left;
    const auto start = left * hn::Set(d, side) + slope * pixel_of_lane;
    for (int next = 1; next < side; next += pixels_in<D>) {
      // With side 8 and 4 pixels a vector, this writes columns 1 to 4, then 4 to 7, and leaves
      // both edges alone.
      const int x = std::min(next, side - pixels_in<D>);
      const auto across = start + slope * hn::Set(d, x);
      const auto down = hn::LoadU(d, top[x].data()) * hn::Set(d, side - y) +
                        hn::LoadU(d, bottom[x].data()) * hn::Set(d, y);
      hn::StoreU(divide(d, across + down, reciprocal), d, row[x].data());
    }
  }
}

template <class D>
HWY_INLINE void add_to_pixels(D d, const uint8_t* patch, const correction* membrane,
                              uint8_t* output) {
  const hn::Rebind<uint8_t, D> d8;
  const hn::Repartition<uint32_t, decltype(d8)> d_rgba;
  const auto half = hn::Set(d, 1 << (membrane_bits - 1));
  // Adding half before the arithmetic shift rounds to the nearest step: 200 gives 264 >> 7 = 2.
  const auto change = hn::ShiftRight<membrane_bits>(hn::LoadU(d, membrane->data()) + half);
  // Demotion saturates, so 250 + 10 becomes 255.
  const auto colour = hn::DemoteTo(d8, hn::PromoteTo(d, hn::LoadU(d8, patch)) + change);
  const auto alpha = hn::BitCast(d8, hn::Set(d_rgba, 0xFF000000));
  // Alpha, the top byte of each pixel, stays as output has it.
  hn::StoreU(hn::AndNot(alpha, colour) | (alpha & hn::LoadU(d8, output)), d8, output);
}

}  // namespace

void fill_span(correction* from, ptrdiff_t step, int side) {
  const float reciprocal = 1.0f / static_cast<float>(side);
  const auto first = hn::LoadU(one_pixel, from->data());
  const auto slope = hn::LoadU(one_pixel, from[side * step].data()) - first;
  // Holds side times the value, so rounding never accumulates: from 10 to 50 in 4 steps it runs
  // 80, 120, 160, for 20, 30, 40.
  auto sum = first * hn::Set(one_pixel, side);
  for (int i = 1; i < side; ++i) {
    sum += slope;
    hn::StoreU(divide(one_pixel, sum, reciprocal), one_pixel, from[i * step].data());
  }
}

void fill_frame(correction* corner, ptrdiff_t stride, int side) {
  // At equality the vector would start at column 0 and overwrite the left edge.
  if (side > pixels_in<decltype(many_pixels)>) {
    fill_frame_rows(many_pixels, corner, stride, side);
  } else {
    fill_frame_rows(one_pixel, corner, stride, side);
  }
}

void add_membrane(const uint8_t* patch, const correction* membrane, int count, uint8_t* output) {
  constexpr int step = pixels_in<decltype(many_pixels)>;
  ptrdiff_t x = 0;
  for (; x + step <= count; x += step) {
    add_to_pixels(many_pixels, patch + channels * x, membrane + x, output + channels * x);
  }
  // Single pixels finish the row, so nothing past count is touched.
  for (; x < count; ++x) {
    add_to_pixels(one_pixel, patch + channels * x, membrane + x, output + channels * x);
  }
}

}  // namespace kob::image_montage::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::image_montage {

HWY_EXPORT(fill_span);
HWY_EXPORT(fill_frame);
HWY_EXPORT(add_membrane);

void fill_span(correction* from, ptrdiff_t step, int side) {
  HWY_DYNAMIC_DISPATCH(fill_span)(from, step, side);
}

void fill_frame(correction* corner, ptrdiff_t stride, int side) {
  HWY_DYNAMIC_DISPATCH(fill_frame)(corner, stride, side);
}

void add_membrane(const uint8_t* patch, const correction* membrane, int count, uint8_t* output) {
  HWY_DYNAMIC_DISPATCH(add_membrane)(patch, membrane, count, output);
}

}  // namespace kob::image_montage
#endif
