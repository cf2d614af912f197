/*
 * Halves and enlarges planes of bytes or residuals in integer arithmetic alone. Except for the
 * fourfold enlargement, the public functions pick a channel count and hand each plane to a
 * template, which mixes only samples of the same channel. The loops take the whole blocks or gaps
 * of a row first, and whatever is left is then filled from the last source column. Source and
 * destination must not overlap.
 */
#include "module/engines/skin_smoothing/resamplers.h"

namespace kob::skin_smoothing {
namespace {

// `step` leads to the right neighbour.
uint8_t block_mean(const uint8_t* top, const uint8_t* bottom, int step) {
  // Adding 2 rounds halves up. A step of 0 counts one column twice, so 10 over 13 gives (10 + 10 +
  // 13 + 13 + 2) >> 2 = 12.
  return (top[0] + top[step] + bottom[0] + bottom[step] + 2) >> 2;
}

template <int Channels>
void downsize_by_2(plane<const uint8_t> src, plane<uint8_t> dst) {
  // Whole blocks only: a chroma row of 6 bytes, or 3 pairs, halved to 4 bytes has min(3, 4) / 2 =
  // 1, and the second loop makes the last pair.
  const ptrdiff_t blocks = std::min(src.width / 2, dst.width) / Channels;
  for (int y = 0; y < dst.height; ++y) {
    const uint8_t* top = src.row(2 * y);
    const uint8_t* bottom = src.row(std::min(2 * y + 1, src.height - 1));
    uint8_t* __restrict out = dst.row(y);
    for (ptrdiff_t x = 0; x < blocks; ++x) {
      for (int c = 0; c < Channels; ++c) {
        const ptrdiff_t i = 2 * Channels * x + c;
        out[Channels * x + c] = block_mean(top + i, bottom + i, Channels);
      }
    }
    for (ptrdiff_t i = Channels * blocks; i < dst.width; ++i) {
      out[i] = block_mean(top + Channels * blocks + i, bottom + Channels * blocks + i, 0);
    }
  }
}

uint8_t midpoint(uint8_t a, uint8_t b) { return (a + b + 1) >> 1; }
// A negative sum needs no 1, as >> rounds down: −3 >> 1 is −2, while 3 becomes 4 >> 1 = 2.
int16_t midpoint(int16_t a, int16_t b) { return (a + b + (a + b >= 0 ? 1 : 0)) >> 1; }

template <int Channels, typename T>
void upsize_by_2(plane<const T> src, plane<T> dst) {
  if (src.empty()) return fill_plane(dst, 0);
  const ptrdiff_t gaps = src.width / Channels - 1;
  for (int y = 0; y < dst.height; ++y) {
    const T* top = src.row(std::min(y / 2, src.height - 1));
    // On even rows top and bottom are the same row, which the midpoint leaves unchanged.
    const T* bottom = src.row(std::min((y + 1) / 2, src.height - 1));
    const auto column = [=](ptrdiff_t i) { return midpoint(top[i], bottom[i]); };
    T* __restrict out = dst.row(y);
    for (ptrdiff_t x = 0; x < gaps; ++x) {
      for (int c = 0; c < Channels; ++c) {
        const ptrdiff_t i = Channels * x + c;
        out[Channels * x + i] = column(i);
        out[Channels * (x + 1) + i] = midpoint(column(i), column(i + Channels));
      }
    }
    for (ptrdiff_t i = 2 * Channels * gaps; i < dst.width; ++i) {
      out[i] = column(Channels * gaps + i % Channels);
    }
  }
}

uint8_t quarter_point(int a, int b, int quarters) {
  return ((4 - quarters) * a + quarters * b + 2) >> 2;
}

}  // namespace

void downsize_map_by_2(plane<const uint8_t> src, plane<uint8_t> dst) { downsize_by_2<1>(src, dst); }

void downsize_nv12_by_2(nv12_view<const uint8_t> src, nv12_view<uint8_t> dst) {
  downsize_by_2<1>(src.luma, dst.luma);
  downsize_by_2<2>(src.chroma, dst.chroma);
}

void upsize_map_by_2(plane<const uint8_t> src, plane<uint8_t> dst) { upsize_by_2<1>(src, dst); }

void upsize_residual_by_2(nv12_view<const int16_t> src, nv12_view<int16_t> dst) {
  upsize_by_2<1>(src.luma, dst.luma);
  upsize_by_2<2>(src.chroma, dst.chroma);
}

void upsize_map_by_4(plane<const uint8_t> src, plane<uint8_t> dst) {
  if (src.empty()) return fill_plane(dst, 0);
  // With 3 source rows this is 7, three quarters of the way from row 1 to row 2; later rows repeat
  // it.
  const int last_position = std::max(4 * (src.height - 1) - 1, 0);
  const int gaps = src.width - 1;
  for (int y = 0; y < dst.height; ++y) {
    const int position = std::min(y, last_position);
    const uint8_t* top = src.row(position / 4);
    const uint8_t* bottom = src.row((position + 3) / 4);
    const auto column = [=](int x) { return quarter_point(top[x], bottom[x], position % 4); };
    uint8_t* __restrict out = dst.row(y);
    for (int x = 0; x < gaps; ++x) {
      for (int k = 0; k < 4; ++k) out[4 * x + k] = quarter_point(column(x), column(x + 1), k);
    }
    std::fill(out + 4 * gaps, out + dst.width, column(gaps));
  }
}

}  // namespace kob::skin_smoothing
