/*
 * Counts how many pixels fall into each of 16 levels of Y, U and V, with the body compiled once
 * for each instruction set and picked at run time. The exported function chooses a version by the
 * number of luma rows that share a chroma row. The planes are then cut into tiles, each tile is
 * tallied in byte-wide lanes, and the lanes are widened and added to the caller's counts. Those
 * counts are added to and never cleared here, so a caller starts them at zero.
 */
#include "module/engines/object_tracking/detector/colour_kernels.h"

#include <array>

#undef HWY_TARGET_INCLUDE
// The path has to name this very file, since foreach_target.h includes it again for each
// instruction set.
#define HWY_TARGET_INCLUDE "module/engines/object_tracking/detector/colour_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::object_tracking::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Neighbours mostly share a level, and a counter in memory would make each wait for the last. So
// the counts are the lanes of a register, and a sample adds a row of the unit matrix to them.
constexpr int levels = num_colour_levels;
constexpr hn::FixedTag<uint8_t, levels> d;
using tally = hn::Vec<decltype(d)>;

// Row n is 16 bytes with a 1 in lane n. The alignment is what the aligned hn::Load in tally_of()
// relies on.
alignas(levels) constexpr auto unit_matrix = [] {
  std::array<uint8_t, levels * levels> matrix{};
  for (int level = 0; level < levels; ++level) matrix[level * levels + level] = 1;
  return matrix;
}();

// The upper four bits are at once the level and the offset of its row: 0x5A & 0xF0 is 80, the
// start of row 5.
HWY_INLINE tally tally_of(uint8_t sample) { return hn::Load(d, &unit_matrix[sample & 0xF0]); }

// Bytes are widened to 32 bits before the weight is applied, as a lane of 252 times 4 would not
// fit in a byte.
HWY_INLINE void add_up(tally counted, int weight, int32_t* counts) {
  constexpr hn::CappedTag<int32_t, levels> d_wide;
  constexpr hn::Rebind<uint8_t, decltype(d_wide)> d_narrow;
  std::array<uint8_t, levels> lanes;
  hn::StoreU(counted, d, lanes.data());
  for (size_t level = 0; level < levels; level += hn::Lanes(d_wide)) {
    const auto more = hn::PromoteTo(d_wide, hn::LoadU(d_narrow, &lanes[level]));
    const auto total = hn::LoadU(d_wide, counts + level) + more * hn::Set(d_wide, weight);
    hn::StoreU(total, d_wide, counts + level);
  }
}

// `tile` is a part of the chroma plane that serves few enough pixels to count them in a byte.
template <int LumaRows>
HWY_INLINE void count_tile(plane<const uint8_t> luma, plane<const uint8_t> chroma,
                           const kob_rect& tile, int32_t* counts) {
  tally y = hn::Zero(d);
  tally u = y;
  tally v = y;
  for (int i = tile.top; i < tile.bottom; ++i) {
    const uint8_t* upper = luma.row(i * LumaRows);
    const uint8_t* lower = luma.row(i * LumaRows + LumaRows - 1);
    const uint8_t* uv = chroma.row(i);
    for (ptrdiff_t j = tile.left; j < tile.right; j += 2) {
      tally block = tally_of(upper[j]) + tally_of(upper[j + 1]);
      if constexpr (LumaRows == 2) block += tally_of(lower[j]) + tally_of(lower[j + 1]);
      y += block;
      u += tally_of(uv[j]);
      v += tally_of(uv[j + 1]);
    }
  }
  add_up(y, 1, counts);
  // A U or V sample stands for 2 pixels in each of its luma rows. With this weight the U and the V
  // counts grow by as much as the Y counts do.
  add_up(u, 2 * LumaRows, counts + levels);
  add_up(v, 2 * LumaRows, counts + 2 * levels);
}

template <int LumaRows>
void count_tiles(plane<const uint8_t> luma, plane<const uint8_t> chroma, int32_t* counts) {
  // A lane of `y` can gain LumaRows for each byte of a chroma row, so area times LumaRows must
  // stay within 255: 126 for two rows (252 at most), 254 for one. Being even, it also keeps a tile
  // from splitting a U, V pair.
  constexpr int max_area = UINT8_MAX / LumaRows & ~1;
  for (int left = 0; left < chroma.width; left += max_area) {
    const int columns = std::min(chroma.width - left, max_area);
    // Narrow areas get taller tiles: 40 columns with two luma rows give 126 / 40 = 3 rows, at most
    // 240 in a lane. It is at least 1, because `columns` never exceeds max_area.
    const int rows = max_area / columns;
    for (int top = 0; top < chroma.height; top += rows) {
      const kob_rect tile = {left, top, left + columns, std::min(top + rows, chroma.height)};
      count_tile<LumaRows>(luma, chroma, tile, counts);
    }
  }
}

}  // namespace

void count_levels(plane<const uint8_t> luma, plane<const uint8_t> chroma, int luma_rows,
                  int32_t* counts) {
  (luma_rows == 2 ? count_tiles<2> : count_tiles<1>)(luma, chroma, counts);
}

}  // namespace kob::object_tracking::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::object_tracking {

HWY_EXPORT(count_levels);

void count_levels(plane<const uint8_t> luma, plane<const uint8_t> chroma, int luma_rows,
                  int32_t* counts) {
  HWY_DYNAMIC_DISPATCH(count_levels)(luma, chroma, luma_rows, counts);
}

}  // namespace kob::object_tracking
#endif
