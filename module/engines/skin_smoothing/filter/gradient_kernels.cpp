/*
 * Turns the summed channel differences of two rows of pixels into weights by table lookup, a
 * vector at a time. Differences below 128 are looked up by byte shuffles; stronger ones are first
 * set to zero and then, if the table gives them any weight, read one by one. The code up to
 * HWY_AFTER_NAMESPACE() is compiled once for each Highway target, and the wrappers at the end call
 * the build that suits the processor.
 */
#include "module/engines/skin_smoothing/filter/gradient_kernels.h"

#include <bit>
#include <cstdlib>

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it has to name this very
// source.
#define HWY_TARGET_INCLUDE "module/engines/skin_smoothing/filter/gradient_kernels.cpp"
#include <hwy/foreach_target.h>

#include "module/engines/skin_smoothing/vectors-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kob::skin_smoothing::HWY_NAMESPACE {
namespace {

// This much of the table is read by byte shuffles. Photos have few edges that are any stronger.
constexpr int shuffled_entries = 128;
constexpr int entries_per_shuffle = 16;

// Halves the table until 16 entries are left, which one shuffle can index, and picks each half by
// one bit of the index. Index 37 has bit 64 clear, bit 32 set and bit 16 clear, so it ends at
// table + 32 with 5 left over: entry 37.
template <int Entries>
HWY_INLINE bytes read_table(const uint8_t* table, bytes index) {
  if constexpr (Entries == entries_per_shuffle) {
    return hn::TableLookupBytes(hn::LoadDup128(d8, table), index & hn::Set(d8, Entries - 1));
  } else {
    constexpr int half = Entries / 2;
    return hn::IfThenElse(hn::TestBit(index, hn::Set(d8, half)),
                          read_table<half>(table + half, index), read_table<half>(table, index));
  }
}

template <int Channels>
HWY_INLINE int difference(const uint8_t* a, const uint8_t* b) {
  int sum = 0;
  for (int c = 0; c < std::min(Channels, 3); ++c) sum += std::abs(a[c] - b[c]);
  return sum;
}

HWY_INLINE bytes byte_differences(const uint8_t* a, const uint8_t* b) {
  const bytes first = hn::LoadU(d8, a);
  const bytes second = hn::LoadU(d8, b);
  return hn::Max(first, second) - hn::Min(first, second);
}

// Of a vector of pixels, stopping at 255.
template <int Channels>
HWY_INLINE bytes differences(const uint8_t* a, const uint8_t* b) {
  if constexpr (Channels == 1) {
    return byte_differences(a, b);
  } else {
    HWY_ALIGN uint8_t apart[Channels * byte_lanes];
    for (ptrdiff_t i = 0; i < Channels * byte_lanes; i += byte_lanes) {
      hn::Store(byte_differences(a + i, b + i), d8, apart + i);
    }
    const colours c = load_colours<Channels>(apart);
    // A sum that saturates is not the final word: 100 + 100 + 100 stops at 255, which still counts
    // as strong, and weigh_block() sums such a pixel again in full.
    return hn::SaturatedAdd(hn::SaturatedAdd(c.r, c.g), c.b);
  }
}

template <int Channels>
HWY_INLINE void weigh_block(const uint8_t* a, const uint8_t* b, const uint8_t* HWY_RESTRICT table,
                            uint8_t* HWY_RESTRICT weights) {
  const bytes apart = differences<Channels>(a, b);
  const auto is_strong = hn::TestBit(apart, hn::Set(d8, shuffled_entries));
  hn::StoreU(hn::IfThenZeroElse(is_strong, read_table<shuffled_entries>(table, apart)), d8,
             weights);
  // The weights never rise, so a zero here means zeros for the stronger differences as well.
  if (table[shuffled_entries] == 0) return;

  // Starts at zero because StoreMaskBits() writes one bit for each lane, which may fill fewer than
  // 8 bytes.
  uint64_t strong_lanes = 0;
  hn::StoreMaskBits(d8, is_strong, reinterpret_cast<uint8_t*>(&strong_lanes));
  for (; strong_lanes != 0; strong_lanes &= strong_lanes - 1) {
    const int x = std::countr_zero(strong_lanes);
    weights[x] = table[difference<Channels>(a + Channels * x, b + Channels * x)];
  }
}

template <int Channels>
void weigh_row(const uint8_t* a, const uint8_t* b, ptrdiff_t width, const uint8_t* table,
               uint8_t* weights) {
  if (width < byte_lanes) {
    for (ptrdiff_t x = 0; x < width; ++x) {
      weights[x] = table[difference<Channels>(a + Channels * x, b + Channels * x)];
    }
    return;
  }
  for (ptrdiff_t next = 0; next < width; next += byte_lanes) {
    // With 16 lanes and a width of 40 the blocks start at 0, 16 and 24; pixels 24 to 31 are
    // weighed twice, with the same answer.
    const ptrdiff_t x = std::min(next, width - byte_lanes);  // the last block overlaps
    prefetch<Channels>(b + Channels * x, heading::down);
    prefetch(weights + x, heading::down);
    weigh_block<Channels>(a + Channels * x, b + Channels * x, table, weights + x);
  }
}

}  // namespace

void weigh_edges(int channels, const uint8_t* a, const uint8_t* b, int width,
                 const weight_table& table, uint8_t* weights) {
  switch (channels) {
    case 1: return weigh_row<1>(a, b, width, table.data(), weights);
    case 3: return weigh_row<3>(a, b, width, table.data(), weights);
    default: return weigh_row<4>(a, b, width, table.data(), weights);
  }
}

void weigh_chroma_edges(const uint8_t* luma_weights, int pairs, float rate, uint8_t* weights) {
  constexpr hn::ScalableTag<float> df;
  constexpr hn::RebindToSigned<decltype(df)> d32;
  constexpr hn::Rebind<uint8_t, decltype(df)> d8_quarter;
  constexpr hn::Rebind<int16_t, decltype(df)> d16_half;
  constexpr ptrdiff_t lanes = hn::MaxLanes(df);
  ptrdiff_t x = 0;
  for (; x + lanes <= pairs; x += lanes) {
    prefetch(luma_weights + 2 * x, heading::up);
    const auto both = hn::BitCast(d16_half, hn::LoadU(d8_half, luma_weights + 2 * x));
    // Each 16-bit lane holds two luma weights; the mask keeps the first and drops the second along
    // with any sign extension.
    const auto first = hn::PromoteTo(d32, both) & hn::Set(d32, 0xFF);
    // The conversion truncates like the cast in the loop below, so a pair gets the same weight
    // from either: 101 × 0.5 becomes 50.
    const auto scaled = hn::ConvertTo(d32, hn::ConvertTo(df, first) * hn::Set(df, rate));
    hn::StoreU(hn::DemoteTo(d8_quarter, scaled), d8_quarter, weights + x);
  }
  for (; x < pairs; ++x) weights[x] = static_cast<uint8_t>(luma_weights[2 * x] * rate);
}

}  // namespace kob::skin_smoothing::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::skin_smoothing {

HWY_EXPORT(weigh_edges);
HWY_EXPORT(weigh_chroma_edges);

void weigh_edges(int channels, const uint8_t* a, const uint8_t* b, int width,
                 const weight_table& table, uint8_t* weights) {
  HWY_DYNAMIC_DISPATCH(weigh_edges)(channels, a, b, width, table, weights);
}

void weigh_chroma_edges(const uint8_t* luma_weights, int pairs, float rate, uint8_t* weights) {
  HWY_DYNAMIC_DISPATCH(weigh_chroma_edges)(luma_weights, pairs, rate, weights);
}

}  // namespace kob::skin_smoothing
#endif
