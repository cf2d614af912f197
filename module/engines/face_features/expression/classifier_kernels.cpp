/*
 * Evaluates a boosted classifier on all jitters of a patch at once, one vector lane to each. For
 * every learner, block sums come from differences in the patch's integral, comparisons with the
 * middle block form a code per lane, and the code selects the learner's value. The code up to
 * HWY_ONCE is compiled once per instruction set, and the exported functions choose among the
 * results at run time.
 */
#include "module/engines/face_features/expression/classifier_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/face_features/expression/classifier_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::face_features::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// A lane for each jitter. A block has at most 8 × 8 pixels, so its sum fits a signed lane.
constexpr hn::Full128<int16_t> d;
using lanes = hn::Vec<decltype(d)>;

struct three_columns {
  lanes left;
  lanes middle;
  lanes right;
};

HWY_INLINE three_columns operator-(const three_columns& a, const three_columns& b) {
  return {a.left - b.left, a.middle - b.middle, a.right - b.right};
}

// The sums of the grid's three columns, from the top of the integral down to the row of `cell`.
HWY_INLINE three_columns columns_above(const jitter_lanes* cell, ptrdiff_t block_width) {
  // Load needs aligned addresses, so the integral's elements must be aligned to a vector. The
  // integral's 16-bit sums may wrap, but differences stay right: from 65500 to a wrapped 64 is
  // still 100.
  const auto* row = reinterpret_cast<const int16_t*>(cell);
  const ptrdiff_t step = block_width * hn::MaxLanes(d);
  const lanes first = hn::Load(d, row + step);
  const lanes second = hn::Load(d, row + 2 * step);
  return {first - hn::Load(d, row), second - first, hn::Load(d, row + 3 * step) - second};
}

// The comparison is strict, so a block equal to the middle one leaves its bit clear.
HWY_INLINE lanes bit_if_brighter(int bit, lanes block, lanes centre) {
  return hn::VecFromMask(d, block > centre) & hn::Set(d, static_cast<int16_t>(1 << bit));
}

HWY_INLINE void store_codes(const jittered_patch& patch, block_grid grid, jitter_lanes& codes) {
  const jitter_lanes* corner = patch.integral_at(grid.x, grid.y);
  const ptrdiff_t down = grid.block_height * jittered_patch::stride;
  // Each of the grid's four horizontal lines is read once; subtracting neighbouring lines leaves
  // the sums of single blocks.
  const three_columns first = columns_above(corner + down, grid.block_width);
  const three_columns second = columns_above(corner + 2 * down, grid.block_width);
  const three_columns top = first - columns_above(corner, grid.block_width);
  const three_columns level = second - first;
  const three_columns bottom = columns_above(corner + 3 * down, grid.block_width) - second;

  const lanes centre = level.middle;
  // Bits run clockwise from the top left. Stored values are indexed by this code, so the order is
  // tied to the models. If only the top left and left blocks are brighter, the code is 1 + 128 =
  // 129.
  const lanes code =
      bit_if_brighter(0, top.left, centre) | bit_if_brighter(1, top.middle, centre) |
      bit_if_brighter(2, top.right, centre) | bit_if_brighter(3, level.right, centre) |
      bit_if_brighter(4, bottom.right, centre) | bit_if_brighter(5, bottom.middle, centre) |
      bit_if_brighter(6, bottom.left, centre) | bit_if_brighter(7, level.left, centre);
  hn::StoreU(code, d, reinterpret_cast<int16_t*>(codes.data()));
}

}  // namespace

jitter_lanes block_codes(const jittered_patch& patch, block_grid grid) {
  jitter_lanes codes;
  store_codes(patch, grid, codes);
  return codes;
}

int32_t classify(const jittered_patch& patch, std::span<const weak_learner> model) {
  int32_t total = 0;
  for (const weak_learner& learner : model) {
    jitter_lanes codes;
    store_codes(patch, learner.grid, codes);
    for (size_t j = 0; j < jitters.size(); ++j) total += learner.values[codes[j]];
  }
  // Dividing once at the end loses less than dividing per learner. The cast keeps the division
  // signed; with an unsigned size, a negative total would turn into a huge number.
  return total / static_cast<int32_t>(jitters.size());
}

}  // namespace kob::face_features::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::face_features {

// Builds the table of per-target versions that the dispatch below picks from, so it may be
// compiled only once.
HWY_EXPORT(block_codes);
HWY_EXPORT(classify);

jitter_lanes block_codes(const jittered_patch& patch, block_grid grid) {
  return HWY_DYNAMIC_DISPATCH(block_codes)(patch, grid);
}

int32_t classify(const jittered_patch& patch, std::span<const weak_learner> model) {
  return HWY_DYNAMIC_DISPATCH(classify)(patch, model);
}

}  // namespace kob::face_features
#endif
