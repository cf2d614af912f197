#define HWY_WANT_AVX3_DL  // its byte permutes look 64 codes up at once

#include "module/engines/face_detection/stage_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/face_detection/stage_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::face_detection::HWY_NAMESPACE {
namespace {

// The windows of one word of a set. A word is 64 windows side by side.
struct run {
  const uint8_t* corner;  // of the first window
  uint64_t* word;
};

struct window {
  const uint8_t* corner;
  const run* parent;
};

constexpr size_t list_capacity = 256;  // runs or windows, on the stack

// A judge tries a stage on `count` items at once: they share the reading of each offset and table,
// and their sums do not wait for one another. The last batch is filled with repeats, which do no
// harm; `items` has room for them.
template <typename Judge>
void judge_all(const stage& s, auto* items, size_t size) {
  if (size == 0) return;
  std::fill_n(items + size, Judge::count - 1, items[size - 1]);
  for (size_t i = 0; i < size; i += Judge::count) Judge::remove_failing(s, items + i);
}

struct single_windows {
  static constexpr size_t count = 5;  // their corners and sums fit the registers

  static void remove_failing(const stage& s, const window* windows) {
    std::array<int32_t, count> sums{};
    const uint8_t* table = s.tables;
    for (const int32_t offset : std::span(s.offsets, s.size)) {
      for (size_t k = 0; k < count; ++k) sums[k] += table[windows[k].corner[offset]];
      table += lbp_code_count;
    }
    for (size_t k = 0; k < count; ++k) {
      const run& parent = *windows[k].parent;
      *parent.word &= ~(uint64_t{sums[k] > s.threshold} << (windows[k].corner - parent.corner));
    }
  }
};

#if HWY_TARGET <= HWY_AVX2  // or better

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_AVX3_DL

// A vector holds all the windows of a run.
constexpr uint64_t windows_in_vector = ~uint64_t{0};
constexpr int worth_a_vector = 3;  // windows
constexpr size_t vectors_at_once = 6;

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

HWY_INLINE bytes load_codes(const uint8_t* first) {
  bytes codes = hn::LoadU(d8, first);
  asm("" : "+v"(codes.raw));  // or GCC repeats the load, across two cache lines, for each use
  return codes;
}

HWY_INLINE uint64_t window_bits(bytes mask) { return _mm512_movepi8_mask(mask.raw); }

#else

// Shuffles pay only when most lanes are in use, as they are on the coarse grid. So a vector holds
// the even windows of a run: those of its first half in the even lanes, the others in the odd ones.
constexpr uint64_t windows_in_vector = window_set::even_bits;
constexpr int worth_a_vector = 12;  // windows
constexpr size_t vectors_at_once = 1;

constexpr hn::Full256<uint8_t> d8;
constexpr hn::Full256<uint16_t> d16;
using bytes = hn::Vec<decltype(d8)>;

// A shuffle looks up one slice of the table, and gives 0 where the index has its top bit set. The
// saturating addition sets that bit for the codes of the other slices.
HWY_INLINE bytes look_up(const uint8_t* table, bytes codes) {
  constexpr int slice = 16;
  constexpr int half = lbp_code_count / 2;
  bytes index = codes & hn::Set(d8, half - 1);
  bytes lower = hn::Zero(d8);
  bytes upper = hn::Zero(d8);
  for (int first = 0; first < half; first += slice, index -= hn::Set(d8, slice)) {
    const bytes in_slice = hn::SaturatedAdd(index, hn::Set(d8, half - slice));
    lower |= hn::TableLookupBytesOr0(hn::LoadDup128(d8, table + first), in_slice);
    upper |= hn::TableLookupBytesOr0(hn::LoadDup128(d8, table + half + first), in_slice);
  }
  return hn::IfThenElse(hn::TestBit(codes, hn::Set(d8, half)), upper, lower);
}

HWY_INLINE bytes load_codes(const uint8_t* first) {
  return hn::OddEven(hn::LoadU(d8, first + hn::Lanes(d8) - 1), hn::LoadU(d8, first));
}

HWY_INLINE uint64_t window_bits(bytes mask) {
  const uint64_t lanes = static_cast<uint32_t>(_mm256_movemask_epi8(mask.raw));
  return (lanes | lanes << (hn::Lanes(d8) - 1)) & windows_in_vector;
}

#endif

// Pairs of values are added as 16-bit words, which wrap; the sum of the high bytes sorts them out.
class word_sums {
 public:
  HWY_INLINE void add(bytes values) {
    both_ += hn::BitCast(d16, values);
    high_ += hn::ShiftRight<8>(hn::BitCast(d16, values));
  }

  HWY_INLINE bytes above(int32_t threshold) const {
    const auto limit = hn::Set(d16, threshold);
    const auto low = hn::VecFromMask(d16, both_ - hn::ShiftLeft<8>(high_) > limit);
    const auto high = hn::VecFromMask(d16, high_ > limit);
    return hn::OddEven(hn::BitCast(d8, high), hn::BitCast(d8, low));
  }

 private:
  hn::Vec<decltype(d16)> both_;
  hn::Vec<decltype(d16)> high_;
};

struct whole_runs {
  static constexpr size_t count = vectors_at_once;

  static bool suit(const stage& s, uint64_t word) {
    constexpr int longest_stage = UINT16_MAX / UINT8_MAX;  // whose sums fit 16 bits
    return (s.size <= longest_stage) & ((word & ~windows_in_vector) == 0) &
           (std::popcount(word) >= worth_a_vector);
  }

  static void remove_failing(const stage& s, const run* runs) {
    std::array<word_sums, count> sums{};
    const uint8_t* table = s.tables;
    for (int i = 0; i < s.size; ++i, table += lbp_code_count) {
      for (size_t k = 0; k < count; ++k) {
        sums[k].add(look_up(table, load_codes(runs[k].corner + s.offsets[i])));
      }
    }
    for (size_t k = 0; k < count; ++k) *runs[k].word &= ~window_bits(sums[k].above(s.threshold));
  }
};

#else

// Narrower vectors look codes up no faster than plain loads do.
struct whole_runs {
  static constexpr size_t count = 1;
  static bool suit(const stage& /*s*/, uint64_t /*word*/) { return false; }
  static void remove_failing(const stage& /*s*/, const run* /*runs*/) {}
};

#endif

// Writes the members of `word` as windows of `parent`. How many there are cannot be predicted, so
// they are written several to a branch, and up to a word's worth of `list` may be overwritten.
HWY_INLINE size_t list_windows(const run& parent, uint64_t word, window* list) {
  constexpr int per_branch = HWY_TARGET == HWY_AVX3_DL ? 2 : 8;  // most words have no more
  constexpr uint64_t last_bit = uint64_t{1} << (window_set::word_bits - 1);  // stands in for none
  uint64_t pending = word;
  do {
    for (int i = 0; i < per_branch; ++i, pending &= pending - 1) {
      *list++ = {parent.corner + std::countr_zero(pending | last_bit), &parent};
    }
  } while (pending != 0);
  return std::popcount(word);
}

// Crowded runs are judged whole and the others window by window. They are told apart without a
// branch.
void remove_failing(const stage& s, std::span<const run> runs) {
  std::array<run, list_capacity + whole_runs::count> crowded;
  std::array<window, list_capacity + window_set::word_bits + single_windows::count> lonely;
  size_t num_crowded = 0;
  size_t num_lonely = 0;
  for (const run& windows : runs) {
    const uint64_t word = *windows.word;
    const bool is_crowded = whole_runs::suit(s, word);
    crowded[num_crowded] = windows;
    num_crowded += is_crowded;
    num_lonely += list_windows(windows, word * !is_crowded, &lonely[num_lonely]);
    if (num_lonely >= list_capacity) {
      judge_all<single_windows>(s, lonely.data(), std::exchange(num_lonely, 0));
    }
  }
  judge_all<whole_runs>(s, crowded.data(), num_crowded);
  judge_all<single_windows>(s, lonely.data(), num_lonely);
}

// Whether a word is empty cannot be predicted, so words are sifted without a branch.
void sift(std::span<const stage> stages, std::span<run> words) {
  for (const stage& s : stages) {
    remove_failing(s, words);
    size_t kept = 0;
    for (const run windows : words) {
      words[kept] = windows;
      kept += *windows.word != 0;
    }
    words = words.first(kept);
  }
}

}  // namespace

void keep_passing(std::span<const stage> stages, plane<const uint8_t> corners,
                  window_set& windows) {
  std::array<run, list_capacity> occupied;
  size_t count = 0;
  const plane<uint64_t> words = windows.words();
  for (int y = 0; y < words.height; ++y) {
    for (int i = 0; i < words.width; ++i) {
      occupied[count] = {&corners.at(i * window_set::word_bits, y), &words.at(i, y)};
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
