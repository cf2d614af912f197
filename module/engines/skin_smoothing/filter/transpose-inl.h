// Between the rows of a plane and vectors that hold one 16-bit column each. Compiled once per
// target.
#if defined(KOB_SKIN_SMOOTHING_TRANSPOSE_INL_H) == defined(HWY_TARGET_TOGGLE)
#ifdef KOB_SKIN_SMOOTHING_TRANSPOSE_INL_H
#undef KOB_SKIN_SMOOTHING_TRANSPOSE_INL_H
#else
#define KOB_SKIN_SMOOTHING_TRANSPOSE_INL_H
#endif

#include "image/plane.h"
#include "module/engines/skin_smoothing/vectors-inl.h"

// Unrolled, a square stays in registers. With a sanitizer's checks in every copy of the loop it
// would only take minutes to compile.
#if HWY_IS_ASAN || HWY_IS_TSAN
#define KOB_UNROLL(factor)
#else
#define KOB_UNROLL(factor) HWY_UNROLL(factor)
#endif

HWY_BEFORE_NAMESPACE();
namespace kob::skin_smoothing::HWY_NAMESPACE {

// Vectors interleave within blocks of 128 bits, so each block serves eight rows of its own.
constexpr int block_bytes = 16;
constexpr int block_words = 8;

struct square {
  HWY_INLINE square() {}  // an implicit one would not be compiled for the target

  words v[block_words];
};

// As many rows as there are lanes. Those below the plane repeat its last row.
template <typename T>
struct strip {
  strip(plane<T> whole, int top) : width(whole.width) {
    for (int i = 0; i < word_lanes; ++i) {
      rows[i] = whole.row(top + std::min(i, whole.height - 1 - top));
    }
  }

  T* rows[word_lanes];
  ptrdiff_t width;
};

HWY_INLINE square transposed(square s) {
  KOB_UNROLL(3)
  for (int round = 0; round < 3; ++round) {
    const square in = s;
    KOB_UNROLL(4)
    for (int i = 0; i < block_words / 2; ++i) {
      s.v[2 * i] = hn::InterleaveLower(d16, in.v[i], in.v[i + block_words / 2]);
      s.v[2 * i + 1] = hn::InterleaveUpper(d16, in.v[i], in.v[i + block_words / 2]);
    }
  }
  return s;
}

// A block from every eighth row.
template <typename D>
HWY_INLINE hn::Vec<D> load_blocks(D d, const uint8_t* const* rows, ptrdiff_t x) {
  if constexpr (hn::MaxLanes(D()) == block_bytes) {
    return hn::LoadU(d, rows[0] + x);
  } else {
    constexpr hn::Half<D> half;
    return hn::Combine(d, load_blocks(half, rows + hn::MaxLanes(half) / 2, x),
                       load_blocks(half, rows, x));
  }
}

template <typename D>
HWY_INLINE void store_blocks(hn::Vec<D> v, D d, int16_t* const* rows, ptrdiff_t x) {
  if constexpr (hn::MaxLanes(D()) == block_words) {
    hn::StoreU(v, d, rows[0] + x);
  } else {
    constexpr hn::Half<D> half;
    store_blocks(hn::LowerHalf(half, v), half, rows, x);
    store_blocks(hn::UpperHalf(half, v), half, rows + hn::MaxLanes(half), x);
  }
}

HWY_INLINE square load_square(const uint8_t* const* rows, ptrdiff_t x) {
  square s;
  KOB_UNROLL(8)
  for (int i = 0; i < block_words; ++i) s.v[i] = hn::BitCast(d16, load_blocks(d8, rows + i, x));
  return s;
}

HWY_INLINE void store_square(const square& s, int16_t* const* rows, ptrdiff_t x) {
  KOB_UNROLL(8)
  for (int i = 0; i < block_words; ++i) store_blocks(s.v[i], d16, rows + i, x);
}

// Where lane `row` of a square's blocks lies in memory.
constexpr ptrdiff_t block_index(int row) {
  return row % block_words * (word_lanes / block_words) + row / block_words;
}

inline HWY_NOINLINE void load_partial_square(const strip<const uint8_t>& from, ptrdiff_t x,
                                             square& s) {
  auto* blocks = static_cast<uint8_t*>(std::memset(static_cast<void*>(&s), 0, sizeof s));
  for (int i = 0; i < word_lanes && x < from.width; ++i) {
    std::memcpy(blocks + block_index(i) * block_bytes, from.rows[i] + x, from.width - x);
  }
}

inline HWY_NOINLINE void store_partial_square(square s, int16_t* const* rows, ptrdiff_t x,
                                              ptrdiff_t count) {
  const auto* blocks = reinterpret_cast<const uint8_t*>(&s);
  for (int i = 0; i < word_lanes; ++i) {
    std::memcpy(rows[i] + x, blocks + block_index(i) * block_bytes, count * sizeof(int16_t));
  }
}

// The eight columns of byte pairs from byte `x` on; zeros beyond the strip's width.
HWY_INLINE square load_transposed(const strip<const uint8_t>& from, ptrdiff_t x) {
  if (HWY_LIKELY(x + block_bytes <= from.width)) return transposed(load_square(from.rows, x));
  square partial;
  load_partial_square(from, x, partial);
  return transposed(partial);
}

// Eight columns from `x` on, as far as the strip's width, all moved by `offset`.
HWY_INLINE void store_transposed(const square& columns, const strip<int16_t>& to, ptrdiff_t x,
                                 ptrdiff_t offset) {
  if (HWY_LIKELY(x + block_words <= to.width)) {
    store_square(transposed(columns), to.rows, x + offset);
  } else {
    store_partial_square(transposed(columns), to.rows, x + offset, to.width - x);
  }
}

}  // namespace kob::skin_smoothing::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
