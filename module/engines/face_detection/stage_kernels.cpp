#define HWY_WANT_AVX3_DL  // its byte permutes look 64 codes up at once

#include "module/engines/face_detection/stage_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/face_detection/stage_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::face_detection::HWY_NAMESPACE {
namespace {

// Below, a word is 64 windows side by side, the lowest bit being the one whose corner is `first`.

// Takes the lowest `Count` windows out of `pending` and returns those of them that pass. They share
// the reading of each offset, and their sums do not wait for one another.
template <int Count>
HWY_INLINE uint64_t pass_some(const stage& s, const uint8_t* first, uint64_t& pending) {
  std::array<const uint8_t*, Count> windows;
  for (const uint8_t*& window : windows) {
    window = first + std::countr_zero(pending);
    pending &= pending - 1;
  }
  std::array<int32_t, Count> sums{};
  const uint8_t* table = s.tables;
  for (int i = 0; i < s.size; ++i, table += lbp_code_count) {
    for (int k = 0; k < Count; ++k) sums[k] += table[windows[k][s.offsets[i]]];
  }
  uint64_t passed = 0;
  for (int k = 0; k < Count; ++k)
    passed |= uint64_t{sums[k] <= s.threshold} << (windows[k] - first);
  return passed;
}

HWY_INLINE uint64_t pass_each(const stage& s, const uint8_t* first, uint64_t word) {
  uint64_t passed = 0;
  int count = std::popcount(word);
  for (; count >= 4; count -= 4) passed |= pass_some<4>(s, first, word);
  if (count & 2) passed |= pass_some<2>(s, first, word);
  if (count & 1) passed |= pass_some<1>(s, first, word);
  return passed;
}

#if HWY_TARGET == HWY_AVX3_DL

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::Full512<uint8_t> d8;
constexpr hn::Full512<uint16_t> d16;
using bytes = hn::Vec<decltype(d8)>;

// Highway has no operation for a table of this size.
HWY_INLINE bytes look_up(const uint8_t* table, bytes codes) {
  const auto half = [&](const uint8_t* entries) HWY_ATTR {
    return _mm512_permutex2var_epi8(hn::Load(d8, entries).raw, codes.raw,
                                    hn::Load(d8, entries + hn::Lanes(d8)).raw);
  };
  return {_mm512_mask_blend_epi8(_mm512_movepi8_mask(codes.raw), half(table),
                                 half(table + lbp_code_count / 2))};
}

// Pairs of values are added as words, which wrap; the sum of the high bytes sorts them out again.
HWY_INLINE uint64_t pass_all(const stage& s, const uint8_t* first) {
  auto both = hn::Zero(d16);
  auto high = hn::Zero(d16);
  const uint8_t* table = s.tables;
  for (int i = 0; i < s.size; ++i, table += lbp_code_count) {
    const auto pairs = hn::BitCast(d16, look_up(table, hn::LoadU(d8, first + s.offsets[i])));
    both += pairs;
    high += hn::ShiftRight<8>(pairs);
  }
  const auto limit = hn::Set(d16, s.threshold);
  const auto low_fails = hn::VecFromMask(d16, both - hn::ShiftLeft<8>(high) > limit);
  const auto high_fails = hn::VecFromMask(d16, high > limit);
  const bytes fails = hn::OddEven(hn::BitCast(d8, high_fails), hn::BitCast(d8, low_fails));
  return ~_mm512_movepi8_mask(fails.raw);
}

HWY_INLINE uint64_t pass_stage(const stage& s, const uint8_t* first, uint64_t word) {
  constexpr int longest_stage = UINT16_MAX / UINT8_MAX;  // whose sums fit 16 bits
  constexpr int worth_a_vector = 3;                      // windows
  if (s.size <= longest_stage && std::popcount(word) >= worth_a_vector) {
    return word & pass_all(s, first);
  }
  return pass_each(s, first, word);
}

#else

HWY_INLINE uint64_t pass_stage(const stage& s, const uint8_t* first, uint64_t word) {
  return pass_each(s, first, word);
}

#endif

}  // namespace

void keep_passing(std::span<const stage> stages, plane<const uint8_t> corners,
                  window_set& windows) {
  const plane<uint64_t> words = windows.words();
  for (int y = 0; y < words.height; ++y) {
    for (int i = 0; i < words.width; ++i) {
      uint64_t& word = words.at(i, y);
      for (auto s = stages.begin(); word != 0 && s != stages.end(); ++s) {
        word = pass_stage(*s, &corners.at(i * window_set::word_bits, y), word);
      }
    }
  }
}

}  // namespace kob::face_detection::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::face_detection {

HWY_EXPORT(keep_passing);

void keep_passing(std::span<const stage> stages, plane<const uint8_t> corners,
                  window_set& windows) {
  HWY_DYNAMIC_DISPATCH(keep_passing)(stages, corners, windows);
}

}  // namespace kob::face_detection
#endif
