/*
 * Runs the recursion along many rows at once: a strip is transposed so that each vector holds one
 * column, with a row in each lane, and a step from column to column takes vector operations alone.
 * run_forwards() leaves step factors and results in the scratch columns; run_backwards() reads
 * them from right to left, transposes the final samples back and stores them in the work planes.
 * The two must alternate strip by strip, since the strips share the same columns.
 */
#include "module/engines/skin_smoothing/filter/horizontal_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/skin_smoothing/filter/horizontal_kernels.cpp"
#include <hwy/foreach_target.h>

#include "module/engines/skin_smoothing/filter/transpose-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kob::skin_smoothing::HWY_NAMESPACE {
namespace {

// row_scratch_size() reckons with strip_height lanes to a column, so a wider vector would overrun
// the scratch memory.
static_assert(word_lanes <= strip_height && tile_width == block_bytes);

// One column of a strip, a row to each lane.
template <int Channels>
struct column {
  // Braces would not do: on some targets a vector's constructor leaves it as it is.
  static HWY_INLINE column zeros() {
    column c = {hn::Zero(d16), {}};
    for (words& sample : c.samples) sample = hn::Zero(d16);
    return c;
  }

  words factor;
  words samples[Channels];
};

// Calls `take(x, channel, values)` for the bytes of a tile of pixels, starting at pixel `left`.
template <int PixelBytes>
HWY_INLINE void read_tile(const strip<const uint8_t>& rows, ptrdiff_t left, auto take) {
  KOB_UNROLL(4)
  for (int first = 0; first < PixelBytes * tile_width; first += block_bytes) {
    const square pairs = load_transposed(rows, PixelBytes * left + first);
    KOB_UNROLL(16)
    for (int i = 0; i < block_bytes; ++i) {
      // A word of the transposed square holds two neighbouring bytes of a row, hence low and high.
      // With three bytes to a pixel, byte 16 + 4 = 20 goes to pixel 6, channel 2.
      take((first + i) / PixelBytes, (first + i) % PixelBytes,
           is_even(i) ? low_bytes(pairs.v[i / 2]) : high_bytes(pairs.v[i / 2]));
    }
  }
}

template <int PixelBytes>
class strip_filter {
 public:
  strip_filter(const sample_planes& filtered, int16_t* scratch)
      : width_(filtered.first.width),
        channel_step_(filtered.channel_step),
        columns_(reinterpret_cast<column<channels>*>(scratch)) {}

  void run_forwards(const strip<const uint8_t>& source, const strip<const uint8_t>& weights,
                    const strip<int16_t>& filtered) {
    auto carried = column<channels>::zeros();
    for (ptrdiff_t left = 0; left < width_; left += tile_width) {
      prefetch_tile(filtered, left);
      column<channels>* tile = columns_ + left;
      read_tile<weight_step>(weights, left, [tile](int x, int c, words weight) HWY_ATTR {
        // Of the two luma weights over a U, V pair this keeps the first.
        if (c == 0) tile[x].factor = step_factor(weight);
      });
      read_tile<PixelBytes>(source, left, [tile](int x, int c, words value) HWY_ATTR {
        // The fourth byte of a pixel is read with the rest but not kept.
        if (c < channels) tile[x].samples[c] = hn::ShiftLeft<sample_bits>(value);
      });
      if (left == 0) carried = tile[0];  // its own neighbour, so it stays
      KOB_UNROLL(16)
      for (int x = 0; x < tile_width; ++x) {
        step(tile[x], tile[x].factor, carried);
        // The results replace the source samples, which makes them the input of the backward run.
        KOB_UNROLL(3)
        for (int c = 0; c < channels; ++c) tile[x].samples[c] = carried.samples[c];
      }
    }
  }

  void run_backwards(const strip<int16_t>& filtered) {
    // Nothing reaches the last column from the padding on its right.
    columns_[width_ - 1 + backward_shift].factor = hn::Zero(d16);
    // The backward run starts at a whole block, so it may cross padding first. With a width of 20
    // and blocks of 8 it begins at column 23, and the zero factor just set keeps columns 20 to 23
    // from reaching column 19.
    const ptrdiff_t end = round_up<ptrdiff_t>(width_, block_words);
    // Column end − 1 reads this factor when backward_shift is 1. The forward run may not have
    // written it, since it can be the extra column that row_scratch_size() adds.
    columns_[end].factor = hn::Zero(d16);
    auto carried = column<channels>::zeros();
    for (ptrdiff_t left = end - block_words; left >= 0; left -= block_words) {
      const column<channels>* tile = columns_ + left;
      square done[channels];
      KOB_UNROLL(8)
      for (int x = block_words - 1; x >= 0; --x) {
        // A factor belongs to the step from the left neighbour, so going left from x + 1 to x
        // takes the factor of x + 1.
        step(tile[x], tile[x + backward_shift].factor, carried);
        KOB_UNROLL(3)
        for (int c = 0; c < channels; ++c) done[c].v[x] = carried.samples[c];
      }
      KOB_UNROLL(3)
      for (int c = 0; c < channels; ++c) {
        store_transposed(done[c], filtered, left, c * channel_step_);
      }
    }
  }

 private:
  static constexpr int channels = std::min(PixelBytes, colour_channels);
  static constexpr bool is_chroma = PixelBytes == 2;
  static constexpr int weight_step = is_chroma ? 2 : 1;
  static constexpr int backward_shift = is_chroma ? 0 : 1;

  static HWY_INLINE void step(const column<channels>& own, words factor,
                              column<channels>& carried) {
    KOB_UNROLL(3)
    for (int c = 0; c < channels; ++c) {
      carried.samples[c] = recursive_step(own.samples[c], carried.samples[c], factor);
    }
  }

  // The backward pass writes to more rows at once than a processor can foresee, so their memory is
  // fetched while the forward pass computes. A cache line spans two tiles, which share the rows.
  HWY_INLINE void prefetch_tile(const strip<int16_t>& filtered, ptrdiff_t left) const {
    // Tile 0 fetches rows 0, 2, 4 and so on, tile 1 rows 1, 3, 5.
    for (ptrdiff_t row = left / tile_width % 2; row < word_lanes; row += 2) {
      for (int c = 0; c < channels; ++c) {
        __builtin_prefetch(filtered.rows[row] + c * channel_step_ + left, 0, second_level_cache);
      }
    }
  }

  ptrdiff_t width_;
  ptrdiff_t channel_step_;
  column<channels>* columns_;
};

template <int PixelBytes>
void filter_strips(plane<const uint8_t> source, plane<const uint8_t> weights,
                   const sample_planes& filtered, int16_t* scratch) {
  strip_filter<PixelBytes> filter(filtered, scratch);
  for (int top = 0; top < source.height; top += word_lanes) {
    const strip<int16_t> rows(filtered.first, top);
    filter.run_forwards({source, top}, {weights, top}, rows);
    filter.run_backwards(rows);
  }
}

}  // namespace

void filter_rows(packed_view<const uint8_t> source, plane<const uint8_t> weights,
                 const sample_planes& filtered, int16_t* scratch) {
  switch (source.channels) {
    case 1: return filter_strips<1>(source.bytes, weights, filtered, scratch);
    case 2: return filter_strips<2>(source.bytes, weights, filtered, scratch);
    case 3: return filter_strips<3>(source.bytes, weights, filtered, scratch);
    default: return filter_strips<4>(source.bytes, weights, filtered, scratch);
  }
}

}  // namespace kob::skin_smoothing::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::skin_smoothing {

// Makes the table of per-target builds from which HWY_DYNAMIC_DISPATCH picks; HWY_ONCE keeps it
// from being defined again for each target.
HWY_EXPORT(filter_rows);

void filter_rows(packed_view<const uint8_t> source, plane<const uint8_t> weights,
                 const sample_planes& filtered, int16_t* scratch) {
  HWY_DYNAMIC_DISPATCH(filter_rows)(source, weights, filtered, scratch);
}

}  // namespace kob::skin_smoothing
#endif
