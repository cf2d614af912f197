/*
 * Computes a code for each pixel from its eight neighbours and splits the finished map into even
 * and odd columns. The Highway code is compiled once per target, and the functions at the end
 * dispatch to the one that suits the processor. Loops advance by whole vectors with no scalar
 * tail, so they rely on the slack behind each plane.
 */
#include "module/engines/face_detection/mlbp_kernels.h"

#include "image/lbp.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path once more for each further target, so it must follow the
// file if that is moved.
#define HWY_TARGET_INCLUDE "module/engines/face_detection/mlbp_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::face_detection::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::ScalableTag<uint8_t> d8;
constexpr hn::ScalableTag<uint16_t> d16;
constexpr ptrdiff_t lanes = hn::MaxLanes(d8);
using bytes = hn::Vec<decltype(d8)>;

HWY_INLINE bytes neighbours(const uint8_t* centre, ptrdiff_t stride, const kob_point& direction) {
  return hn::LoadU(d8, centre + mlbp_radius * (direction.y * stride + direction.x));
}

// Pairs of pixels are added as words, which wrap; the sum of the high bytes sorts them out again.
HWY_INLINE bytes mean_of_neighbours(const uint8_t* centre, ptrdiff_t stride) {
  auto both = hn::Set(d16, 0x0101);  // each sum is rounded by 1
  auto high = hn::Set(d16, 1);
  for (const kob_point& direction : lbp_directions) {
    const auto pairs = hn::BitCast(d16, neighbours(centre, stride, direction));
    both += pairs;
    high += hn::ShiftRight<8>(pairs);
  }
  // Takes the high bytes' share out of the wrapped sum. With all neighbours 255, both is 249 and
  // high is 2041; the difference modulo 65536 is 2041 again, and 2041 >> 3 gives 255.
  const auto low = both - hn::ShiftLeft<8>(high);
  return hn::BitCast(d8, hn::ShiftRight<3>(low) | hn::ShiftLeft<8>(hn::ShiftRight<3>(high)));
}

HWY_INLINE bytes codes_at(const uint8_t* centre, ptrdiff_t stride) {
  const bytes mean = mean_of_neighbours(centre, stride);
  bytes codes = hn::Zero(d8);
  for (size_t bit = 0; bit < lbp_directions.size(); ++bit) {
    // The comparison is strict, so a flat area, where each neighbour equals the mean, gets code 0.
    const auto brighter = neighbours(centre, stride, lbp_directions[bit]) > mean;
    codes |= hn::IfThenElseZero(brighter, hn::Set(d8, 1 << bit));
  }
  return codes;
}

}  // namespace

// The map is worked as one long row, and the border cleared afterwards.
void compute_codes(const uint8_t* pixels, plane<uint8_t> codes) {
  const ptrdiff_t stride = codes.width;
  // The index of pixel (2, 2), the first with all its neighbours: 82 for a stride of 40. The last
  // vector may pass the end by up to a vector less one byte.
  const ptrdiff_t margin = mlbp_radius * (stride + 1);
  const ptrdiff_t end = stride * codes.height - margin;
  for (ptrdiff_t i = margin; i < end; i += lanes) {
    hn::StoreU(codes_at(pixels + i, stride), d8, codes.data + i);
  }

  std::fill_n(codes.data, margin, 0);
  std::fill_n(codes.data + end, margin, 0);
  // Each fill clears the last two codes of the row above and the first two of row y, where
  // neighbours were taken across the row ends.
  for (int y = mlbp_radius + 1; y < codes.height - mlbp_radius; ++y) {
    std::fill_n(codes.row(y) - mlbp_radius, 2 * mlbp_radius, 0);
  }
}

void split_columns(plane<const uint8_t> codes, uint8_t* even, uint8_t* odd) {
  const int half_width = divide_rounding_up(codes.width, 2);
  // Rows must go downward: a vector that spills past a row's half is overwritten by the next row.
  for (int y = 0; y < codes.height; ++y, even += half_width, odd += half_width) {
    for (ptrdiff_t x = 0; x < half_width; x += lanes) {
      const bytes first = hn::LoadU(d8, codes.row(y) + 2 * x);
      const bytes second = hn::LoadU(d8, codes.row(y) + 2 * x + lanes);
      hn::StoreU(hn::ConcatEven(d8, second, first), d8, even + x);
      hn::StoreU(hn::ConcatOdd(d8, second, first), d8, odd + x);
    }
  }
}

}  // namespace kob::face_detection::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::face_detection {

HWY_EXPORT(compute_codes);
HWY_EXPORT(split_columns);

void compute_codes(const uint8_t* pixels, plane<uint8_t> codes) {
  HWY_DYNAMIC_DISPATCH(compute_codes)(pixels, codes);
}

void split_columns(plane<const uint8_t> codes, uint8_t* even, uint8_t* odd) {
  HWY_DYNAMIC_DISPATCH(split_columns)(codes, even, odd);
}

}  // namespace kob::face_detection
#endif
