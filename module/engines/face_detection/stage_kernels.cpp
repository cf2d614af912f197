#define HWY_WANT_AVX3_DL  // its byte permutes look 64 codes up at once

#include "module/engines/face_detection/stage_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/face_detection/stage_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::face_detection::HWY_NAMESPACE {
namespace {

// Some of the windows of one word of a set. A word is 64 windows side by side.
struct run {
  const uint8_t* corner;  // of the first window
  uint64_t* word;
  int first_bit;
};

// Gathers runs and has `Judge` try a stage on several at once: they share the reading of each
// offset and table, and their sums do not wait for one another.
template <typename Judge>
class batch {
 public:
  explicit batch(const stage& s) : stage_(s) {}

  HWY_INLINE void add(const run& windows) {
    runs_[size_++] = windows;
    if (size_ == runs_.size()) flush();
  }

  // Judging a run twice does no harm.
  void flush() {
    if (size_ == 0) return;
    std::fill(runs_.begin() + size_, runs_.end(), runs_[0]);
    Judge::remove_failing(stage_, runs_);
    size_ = 0;
  }

 private:
  const stage& stage_;
  std::array<run, Judge::count> runs_;
  size_t size_ = 0;
};

// Runs of one window.
struct single_windows {
  static constexpr size_t count = 6;  // their corners and sums fit the registers

  static void remove_failing(const stage& s, const std::array<run, count>& runs) {
    std::array<int32_t, count> sums{};
    const uint8_t* table = s.tables;
    for (int i = 0; i < s.size; ++i, table += lbp_code_count) {
      for (size_t k = 0; k < count; ++k) sums[k] += table[runs[k].corner[s.offsets[i]]];
    }
    for (size_t k = 0; k < count; ++k) {
      *runs[k].word &= ~(uint64_t{sums[k] > s.threshold} << runs[k].first_bit);
    }
  }
};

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

// Pairs of values are added as 16-bit words, which wrap; the sum of the high bytes sorts them out.
class word_sums {
 public:
  HWY_INLINE void add(bytes values) {
    both_ += hn::BitCast(d16, values);
    high_ += hn::ShiftRight<8>(hn::BitCast(d16, values));
  }

  HWY_INLINE uint64_t above(int32_t threshold) const {
    const auto limit = hn::Set(d16, threshold);
    const auto low = hn::VecFromMask(d16, both_ - hn::ShiftLeft<8>(high_) > limit);
    const auto high = hn::VecFromMask(d16, high_ > limit);
    return _mm512_movepi8_mask(hn::OddEven(hn::BitCast(d8, high), hn::BitCast(d8, low)).raw);
  }

 private:
  hn::Vec<decltype(d16)> both_;
  hn::Vec<decltype(d16)> high_;
};

// Runs of 64 windows.
struct whole_words {
  static constexpr size_t count = 4;

  static bool suit(const stage& s, uint64_t word) {
    constexpr int longest_stage = UINT16_MAX / UINT8_MAX;  // whose sums fit 16 bits
    constexpr int worth_a_vector = 3;                      // windows
    return s.size <= longest_stage && std::popcount(word) >= worth_a_vector;
  }

  static void remove_failing(const stage& s, const std::array<run, count>& runs) {
    std::array<word_sums, count> sums{};
    const uint8_t* table = s.tables;
    for (int i = 0; i < s.size; ++i, table += lbp_code_count) {
      for (size_t k = 0; k < count; ++k) {
        sums[k].add(look_up(table, hn::LoadU(d8, runs[k].corner + s.offsets[i])));
      }
    }
    for (size_t k = 0; k < count; ++k) *runs[k].word &= ~sums[k].above(s.threshold);
  }
};

#else

// Without byte permutes, no vector looks codes up faster than plain loads do.
struct whole_words : single_windows {
  static bool suit(const stage& /*s*/, uint64_t /*word*/) { return false; }
};

#endif

void remove_failing(const stage& s, std::span<const run> words) {
  batch<whole_words> crowded(s);
  batch<single_windows> lonely(s);
  for (const run& windows : words) {
    if (whole_words::suit(s, *windows.word)) {
      crowded.add(windows);
      continue;
    }
    for (uint64_t pending = *windows.word; pending != 0; pending &= pending - 1) {
      const int bit = std::countr_zero(pending);
      lonely.add({windows.corner + bit, windows.word, bit});
    }
  }
  crowded.flush();
  lonely.flush();
}

// Whether a word is empty cannot be predicted, so words are sifted without a branch.
void sift(std::span<const stage> stages, std::span<run> words) {
  for (const stage& s : stages) {
    remove_failing(s, words);
    size_t kept = 0;
    for (const run& windows : words) {
      words[kept] = windows;
      kept += *windows.word != 0;
    }
    words = words.first(kept);
  }
}

}  // namespace

void keep_passing(std::span<const stage> stages, plane<const uint8_t> corners,
                  window_set& windows) {
  std::array<run, 512> occupied;
  size_t count = 0;
  const plane<uint64_t> words = windows.words();
  for (int y = 0; y < words.height; ++y) {
    for (int i = 0; i < words.width; ++i) {
      occupied[count] = {&corners.at(i * window_set::word_bits, y), &words.at(i, y), 0};
      count += words.at(i, y) != 0;
      if (count == occupied.size()) sift(stages, {occupied.data(), std::exchange(count, 0)});
    }
  }
  sift(stages, {occupied.data(), count});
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
