// What the kernels share, among it the vector forms of fixed_point.h. Compiled once per target.
#if defined(KOB_SKIN_SMOOTHING_VECTORS_INL_H) == defined(HWY_TARGET_TOGGLE)
#ifdef KOB_SKIN_SMOOTHING_VECTORS_INL_H
#undef KOB_SKIN_SMOOTHING_VECTORS_INL_H
#else
#define KOB_SKIN_SMOOTHING_VECTORS_INL_H
#endif

#include <hwy/highway.h>

#include <algorithm>

#include "module/engines/skin_smoothing/fixed_point.h"

HWY_BEFORE_NAMESPACE();
namespace kob::skin_smoothing::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::ScalableTag<uint8_t> d8;
constexpr hn::ScalableTag<int16_t> d16;
constexpr hn::ScalableTag<uint16_t> du16;
constexpr hn::Half<hn::ScalableTag<uint8_t>> d8_half;
using bytes = hn::Vec<decltype(d8)>;
using words = hn::Vec<decltype(d16)>;

constexpr ptrdiff_t byte_lanes = hn::MaxLanes(d8);
constexpr ptrdiff_t word_lanes = hn::MaxLanes(d16);

HWY_INLINE words all(int value) { return hn::Set(d16, static_cast<int16_t>(value)); }

template <int Bits, typename V>
HWY_INLINE words shifted_down(V v) {
  return hn::BitCast(d16, hn::ShiftRight<Bits>(hn::BitCast(du16, v)));
}

template <typename V>
HWY_INLINE words low_bytes(V v) {
  return hn::BitCast(d16, v) & all(0xFF);
}

template <typename V>
HWY_INLINE words high_bytes(V v) {
  return shifted_down<8>(v);
}

HWY_INLINE bytes join_bytes(words low, words high) {
  return hn::BitCast(d8, low | hn::ShiftLeft<8>(high));
}

HWY_INLINE words load_widened(const uint8_t* values) {
  return hn::PromoteTo(d16, hn::LoadU(d8_half, values));
}

// A weight as a negative Q15 number: −1 fits 16 bits, where +1 would not.
HWY_INLINE words step_factor(words weight) {
  return hn::Neg(hn::ShiftLeft<15 - weight_bits>(weight));
}

HWY_INLINE words recursive_step(words sample, words neighbour, words factor) {
  return sample + hn::MulFixedPoint15(sample - neighbour, factor);
}

constexpr int second_level_cache = 2;  // as __builtin_prefetch() counts

// Large frames do not fit the cache, and a processor's own prefetching stops at every page and
// never turns back. These are the distances, in bytes, at which a pass meets its memory next.
enum class heading : ptrdiff_t { down = 4096, up = -32768 };

// For `Vectors` vectors' worth of bytes. The memory asked for need not exist.
template <int Vectors = 1>
HWY_INLINE void prefetch(const void* place, heading way) {
  constexpr ptrdiff_t cache_line = 64;
  const uintptr_t first = reinterpret_cast<uintptr_t>(place) + static_cast<uintptr_t>(way);
  for (ptrdiff_t i = 0; i < Vectors * byte_lanes; i += cache_line) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a pointer may not leave its array.
    __builtin_prefetch(reinterpret_cast<const void*>(first + i), 0, second_level_cache);
  }
}

struct colours {
  bytes r;
  bytes g;
  bytes b;
  bytes a;  // of four channels only
};

template <int Channels>
HWY_INLINE colours load_colours(const uint8_t* pixels) {
  colours c{};
  if constexpr (Channels == 3) {
    hn::LoadInterleaved3(d8, pixels, c.r, c.g, c.b);
  } else {
    hn::LoadInterleaved4(d8, pixels, c.r, c.g, c.b, c.a);
  }
  return c;
}

template <int Channels>
HWY_INLINE void store_colours(const colours& c, uint8_t* pixels) {
  if constexpr (Channels == 3) {
    hn::StoreInterleaved3(c.r, c.g, c.b, d8, pixels);
  } else {
    hn::StoreInterleaved4(c.r, c.g, c.b, c.a, d8, pixels);
  }
}

}  // namespace kob::skin_smoothing::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
