/*
 * Holds the vector loops of the projection, built once for each instruction set that Highway
 * targets and chosen at run time by the exported wrappers at the end. stretch_rows() mixes
 * neighbouring columns into Q4 words, and bend_columns() mixes rows of those words and rounds to
 * bytes. All sums stay in 16 bits, which limits how many fraction bits the positions may have.
 */
#include "module/engines/panorama/cpu/projection_kernels.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each target, so it must follow the file when that
// is moved or renamed.
#define HWY_TARGET_INCLUDE "module/engines/panorama/cpu/projection_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::panorama::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// The cap of 32 lanes matches the least plane width that bend_columns() accepts, so a whole vector
// fits in a row.
constexpr hn::CappedTag<int16_t, 32> d16;
constexpr hn::RebindToUnsigned<decltype(d16)> du16;
constexpr hn::RepartitionToWide<decltype(d16)> d32;
constexpr hn::Half<decltype(d16)> d16_half;
constexpr hn::Rebind<uint8_t, decltype(d16)> d8;
using words = hn::Vec<decltype(d16)>;
constexpr int lanes = hn::MaxLanes(d16);

HWY_INLINE words load_relative(const int32_t* positions, int32_t origin) {
  // The origin is taken off before narrowing, as Q4 rows outgrow 16 bits: row 4000 is 64000, but
  // only 160 when counted from row 3990.
  const auto lower = hn::LoadU(d32, positions) - hn::Set(d32, origin);
  const auto upper = hn::LoadU(d32, positions + lanes / 2) - hn::Set(d32, origin);
  return hn::Combine(d16, hn::DemoteTo(d16_half, upper), hn::DemoteTo(d16_half, lower));
}

// Neighbouring columns draw on nearly the same rows. Instead of gathering, every lane takes each
// of those few rows, weighted by a tent around its own position.
HWY_INLINE words sample_columns(plane<const uint16_t> src, const int32_t* positions, int x) {
  // Rows grow away from the middle column, so the lane nearest to it has the least row, and one of
  // the two end lanes has the greatest.
  const int innermost = std::clamp(src.width / 2, x, x + lanes - 1);
  const int first = positions[innermost] >> position_bits;
  const int last =
      (std::max(positions[x], positions[x + lanes - 1]) + position_one - 1) >> position_bits;

  const auto one = hn::Set(du16, position_one);
  words distance = load_relative(positions + x, first * position_one);
  // Starts at 128, half of the final divisor 256, to round to nearest. The largest sum is 255 × 16
  // × 16 + 128 = 65408, which still fits in 16 bits.
  auto sum = hn::Set(du16, position_one * position_one / 2);
  for (int y = first; y <= last; ++y) {
    // A lane at row 10 plus 4/16 gives row 10 a weight of 12 and row 11 a weight of 4; its other
    // rows saturate to 0.
    const auto weight = hn::SaturatedSub(one, hn::BitCast(du16, hn::Abs(distance)));
    sum += weight * hn::LoadU(du16, src.row(y) + x);
    distance -= hn::BitCast(d16, one);
  }
  return hn::BitCast(d16, hn::ShiftRight<2 * position_bits>(sum));
}

}  // namespace

void stretch_rows(plane<const uint8_t> src, std::span<const column_run> runs, plane<uint16_t> dst) {
  constexpr hn::Full128<uint8_t> window;
  constexpr hn::Full128<uint16_t> run_words;
  for (int y = 0; y < dst.height; ++y) {
    const uint8_t* from = src.row(y);
    uint16_t* to = dst.row(y);
    for (const column_run& run : runs) {
      const auto pairs = hn::BitCast(
          run_words,
          hn::TableLookupBytes(hn::LoadU(window, from + run.window), hn::LoadU(window, run.taps)));
      const auto left = pairs & hn::Set(run_words, 0xFF);
      const auto right = hn::ShiftRight<8>(pairs);
      const auto fraction = hn::LoadU(run_words, run.fractions);
      // Where right is below left the difference wraps, and the sum wraps back: 200 and 100 at
      // fraction 4 give 3200 − 400 = 2800, which is 175 in Q4.
      hn::StoreU(hn::ShiftLeft<position_bits>(left) + (right - left) * fraction, run_words, to);
      to += run_length;
    }
  }
}

void bend_columns(plane<const uint16_t> src, plane<const int32_t> source_rows, plane<uint8_t> dst) {
  for (int y = 0; y < dst.height; ++y) {
    for (int next = 0; next < dst.width; next += lanes) {
      // The last vector is pulled back to end at the edge. At width 40 with 32 lanes it starts at
      // 8 and writes columns 8 to 31 again with equal values.
      const int x = std::min(next, dst.width - lanes);
      hn::StoreU(hn::DemoteTo(d8, sample_columns(src, source_rows.row(y), x)), d8, dst.row(y) + x);
    }
  }
}

}  // namespace kob::panorama::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::panorama {

// The export table and the wrappers sit under HWY_ONCE because the passes for the single targets
// would otherwise define them repeatedly.
HWY_EXPORT(stretch_rows);
HWY_EXPORT(bend_columns);

void stretch_rows(plane<const uint8_t> src, std::span<const column_run> runs, plane<uint16_t> dst) {
  HWY_DYNAMIC_DISPATCH(stretch_rows)(src, runs, dst);
}

void bend_columns(plane<const uint16_t> src, plane<const int32_t> source_rows, plane<uint8_t> dst) {
  HWY_DYNAMIC_DISPATCH(bend_columns)(src, source_rows, dst);
}

}  // namespace kob::panorama
#endif
