/*
 * Adds up the pixel sums behind a match score with Highway vectors: the total of a plane, from
 * which a caller takes the mean, and the products of two planes less their means. The code is
 * built once for each target that Highway enables, and the wrappers at the end call the one that
 * suits the running processor. Both sums load whole vectors and mask off the lanes past the end of
 * a row.
 */
#include "module/engines/panorama/cpu/alignment_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/panorama/cpu/alignment_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::panorama::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::ScalableTag<int16_t> d16;
constexpr hn::ScalableTag<int32_t> d32;
using words = hn::Vec<decltype(d16)>;
constexpr int lanes = hn::MaxLanes(d16);

class dot_product {
 public:
  HWY_INLINE dot_product() : first_(hn::Zero(d32)), second_(hn::Zero(d32)) {}

  HWY_INLINE void add(words a, words b) {
    // The products land in either accumulator in no fixed order, so only the total of both means
    // anything.
    first_ = hn::ReorderWidenMulAccumulate(d32, a, b, first_, second_);
  }

  HWY_INLINE int32_t total() const { return hn::GetLane(hn::SumOfLanes(d32, first_ + second_)); }

 private:
  hn::Vec<decltype(d32)> first_;
  hn::Vec<decltype(d32)> second_;
};

struct centred_row {
  const uint8_t* pixels;
  int16_t mean;

  HWY_INLINE words load(int x) const {
    constexpr hn::Rebind<uint8_t, decltype(d16)> d8;
    // A pixel less its mean lies within -255 to 255, so it fits 16 bits, but its square, up to
    // 65025, needs 32.
    return hn::PromoteTo(d16, hn::LoadU(d8, pixels + x)) - hn::Set(d16, mean);
  }
};

HWY_INLINE void add_products(centred_row row_a, centred_row row_b, int begin, int end, int shift,
                             product_sums& sums) {
  dot_product aa;
  dot_product bb;
  dot_product ab;
  for (int x = begin; x < end; x += lanes) {
    // The first half of a row ends in mid-row, where the load also takes in pixels of the second
    // half. The mask keeps them from counting twice: with 8 lanes and a half of 50 columns, the
    // block at 48 keeps 2 lanes.
    const auto inside = hn::FirstN(d16, std::min(end - x, lanes));
    const words a = hn::IfThenElseZero(inside, row_a.load(x));
    const words b = hn::IfThenElseZero(inside, row_b.load(x));
    aa.add(a, a);
    bb.add(b, b);
    ab.add(a, b);
  }
  sums.aa += aa.total() >> shift;
  sums.bb += bb.total() >> shift;
  sums.ab += ab.total() >> shift;
}

}  // namespace

int64_t sum_pixels(plane<const uint8_t> pixels) {
  constexpr hn::ScalableTag<uint8_t> d8;
  constexpr hn::ScalableTag<uint64_t> d64;
  constexpr int block = hn::MaxLanes(d8);
  const int whole = pixels.width / block * block;
  const auto tail = hn::FirstN(d8, pixels.width - whole);
  auto sum = hn::Zero(d64);
  for (int y = 0; y < pixels.height; ++y) {
    const uint8_t* row = pixels.row(y);
    for (int x = 0; x < whole; x += block) sum += hn::SumsOf8(hn::LoadU(d8, row + x));
    // This load runs even when no tail is left, and then reads only bytes behind the row, all
    // masked.
    sum += hn::SumsOf8(hn::IfThenElseZero(tail, hn::LoadU(d8, row + whole)));
  }
  return static_cast<int64_t>(hn::GetLane(hn::SumOfLanes(d64, sum)));
}

product_sums sum_products(plane<const uint8_t> a, int mean_a, plane<const uint8_t> b, int mean_b,
                          int shift) {
  product_sums sums;
  for (int y = 0; y < a.height; ++y) {
    const centred_row row_a = {a.row(y), static_cast<int16_t>(mean_a)};
    const centred_row row_b = {b.row(y), static_cast<int16_t>(mean_b)};
    // Halving the row halves what the 32-bit totals must hold: at 65025 a pixel, they have room
    // for 33025 pixels. An odd column goes to the second half.
    add_products(row_a, row_b, 0, a.width / 2, shift, sums);
    add_products(row_a, row_b, a.width / 2, a.width, shift, sums);
  }
  return sums;
}

}  // namespace kob::panorama::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::panorama {

HWY_EXPORT(sum_pixels);
HWY_EXPORT(sum_products);

int64_t sum_pixels(plane<const uint8_t> pixels) { return HWY_DYNAMIC_DISPATCH(sum_pixels)(pixels); }

product_sums sum_products(plane<const uint8_t> a, int mean_a, plane<const uint8_t> b, int mean_b,
                          int shift) {
  return HWY_DYNAMIC_DISPATCH(sum_products)(a, mean_a, b, mean_b, shift);
}

}  // namespace kob::panorama
#endif
