#include "module/engines/panorama/pano_image_kernels.h"

#include <span>

#include "image/sampling.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/panorama/pano_image_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::panorama::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr int bits = resample_fraction_bits;
constexpr int one = 1 << bits;

// A block of 16 bytes serves four destination samples; a vector holds one or two blocks.
constexpr hn::CappedTag<int32_t, 8> d32;
constexpr hn::Repartition<int16_t, decltype(d32)> d16;
constexpr hn::Repartition<uint8_t, decltype(d32)> d8;
constexpr hn::Repartition<uint64_t, decltype(d32)> d64;
constexpr hn::Rebind<uint8_t, decltype(d32)> d_out;
using V = hn::Vec<decltype(d32)>;
constexpr int lanes = hn::MaxLanes(d32);
constexpr int blocks = lanes / 4;
constexpr int window_bytes = 16;

// Where the samples of one vector find their sources in a row, and how they mix them. The first
// two samples of a block read the window at `first`; so do the last two, unless the block is split
// and they read the one at `second`.
struct columns {
  int32_t start;  // of the vector in the destination row
  int32_t first[blocks];
  int32_t second[blocks];
  uint8_t taps[window_bytes * blocks];  // in the window: the left and right source, as 16 bits
  int16_t weights[2 * lanes];           // Q10, of the left and right source
};

columns columns_at(int start, int64_t step_x, int sample_bytes, int row_bytes, bool split) {
  columns c{.start = start};
  for (int lane = 0; lane < lanes; ++lane) {
    const int64_t position = (start + lane) * step_x;
    const auto left = static_cast<int32_t>(position >> bits) * sample_bytes;
    int32_t& window = (split && lane % 4 >= 2 ? c.second : c.first)[lane / 4];
    if (lane % (split ? 2 : 4) == 0) window = std::min(left, row_bytes - window_bytes);
    const auto tap = static_cast<uint8_t>(left - window);
    const uint8_t taps[4] = {tap, 0x80, static_cast<uint8_t>(tap + sample_bytes), 0x80};
    std::copy_n(taps, 4, c.taps + 4 * lane);
    const auto weight = static_cast<int16_t>(position & (one - 1));
    c.weights[2 * lane] = static_cast<int16_t>(one - weight);
    c.weights[2 * lane + 1] = weight;
  }
  return c;
}

// A strip of the destination whose columns fit on the stack.
constexpr int strip_vectors = 512 / lanes;

HWY_INLINE hn::Vec<decltype(d8)> load_windows(const uint8_t* row, const int32_t* at) {
  if constexpr (blocks == 1) {
    return hn::LoadU(d8, row + at[0]);
  } else {
    constexpr hn::Half<decltype(d8)> half;
    return hn::Combine(d8, hn::LoadU(half, row + at[1]), hn::LoadU(half, row + at[0]));
  }
}

// The samples of a vector mixed along one row, in Q10.
template <bool Split>
HWY_INLINE V across(const uint8_t* row, const columns& c) {
  const auto taps = hn::LoadU(d8, c.taps);
  auto pairs = hn::TableLookupBytesOr0(load_windows(row, c.first), taps);
  if constexpr (Split) {
    const auto right = hn::TableLookupBytesOr0(load_windows(row, c.second), taps);
    pairs = hn::BitCast(d8, hn::OddEven(hn::BitCast(d64, right), hn::BitCast(d64, pairs)));
  }
  V odd = hn::Zero(d32);
  const V even = hn::ReorderWidenMulAccumulate(d32, hn::BitCast(d16, pairs),
                                               hn::LoadU(d16, c.weights), hn::Zero(d32), odd);
  return hn::RearrangeToOddPlusEven(even, odd);
}

template <bool Split>
void mix_rows(plane<uint8_t> dst, plane<const uint8_t> src, int64_t step_y,
              std::span<const columns> strip) {
  const int below = src.height > 1 ? src.stride : 0;
  for (int y = 0; y < dst.height; ++y) {
    const uint8_t* upper = src.row(static_cast<int>((y * step_y) >> bits));
    const V weight_y = hn::Set(d32, static_cast<int32_t>(y * step_y) & (one - 1));
    uint8_t* to = dst.row(y);
    for (const columns& c : strip) {
      const V top = across<Split>(upper, c);
      const V bottom = across<Split>(upper + below, c);
      const V sum = hn::ShiftLeft<bits>(top) + (bottom - top) * weight_y;
      hn::StoreU(hn::DemoteTo(d_out, hn::ShiftRight<2 * bits>(sum)), d_out, to + c.start);
    }
  }
}

}  // namespace

bool scale_luma_bilinear(plane<uint8_t> dst, plane<const uint8_t> src, int sample_bytes) {
  const int64_t step_x = resample_step(src.width - 1, dst.width);
  const int row_bytes = sample_bytes * src.width;
  // How far apart, in source samples, the left sources of two destination samples `count` apart
  // lie at the most.
  const auto samples_across = [&](int count) { return (count * step_x + one - 1) >> bits; };
  const auto fits_a_window = [&](int count) {
    return sample_bytes * (samples_across(count) + 1) < window_bytes;
  };
  if (row_bytes < window_bytes || dst.width < lanes || !fits_a_window(1)) return false;
  const bool split = !fits_a_window(3);

  const int64_t step_y = resample_step(src.height - 1, dst.height);
  const int vectors = (dst.width + lanes - 1) / lanes;
  columns strip[strip_vectors];
  for (int first = 0; first < vectors; first += strip_vectors) {
    const int count = std::min(strip_vectors, vectors - first);
    for (int v = 0; v < count; ++v) {
      const int start = std::min((first + v) * lanes, dst.width - lanes);
      strip[v] = columns_at(start, step_x, sample_bytes, row_bytes, split);
    }
    if (split) {
      mix_rows<true>(dst, src, step_y, {strip, static_cast<size_t>(count)});
    } else {
      mix_rows<false>(dst, src, step_y, {strip, static_cast<size_t>(count)});
    }
  }
  return true;
}

}  // namespace kob::panorama::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::panorama {

HWY_EXPORT(scale_luma_bilinear);

bool scale_luma_bilinear(plane<uint8_t> dst, plane<const uint8_t> src, int sample_bytes) {
  return HWY_DYNAMIC_DISPATCH(scale_luma_bilinear)(dst, src, sample_bytes);
}

}  // namespace kob::panorama
#endif
