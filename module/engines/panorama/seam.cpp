/*
 * Finds a seam by dynamic programming. On the way down, each pixel adds its cost to the cheapest
 * of the three totals above it; on the way up, the seam follows the cheapest neighbours from the
 * least total of the last row. `seam` holds the bars until then, so the downward pass must be
 * complete before the first column is written.
 */
#include "module/engines/panorama/seam.h"

namespace kob::panorama {
namespace {

constexpr uint8_t barred_cost = 255;

// The total of the column before the first and after the last, so that edges need no rules.
constexpr int32_t unreachable = INT32_MAX;

void accumulate_row(std::span<const uint8_t> costs, const int32_t* above, int32_t* totals) {
  const ptrdiff_t width = std::ssize(costs);
  for (ptrdiff_t x = 0; x < width; ++x) {
    // above[x] is always a real total, so the minimum is never `unreachable` and adding a cost to
    // it cannot overflow.
    totals[x] = costs[x] + std::min(std::min(above[x - 1], above[x]), above[x + 1]);
  }
  totals[-1] = totals[width] = unreachable;
}

int cheapest_around(const int32_t* totals, int x) {
  // Strict comparisons settle ties: totals 5, 7, 5 lead left, and 5, 5, 5 lead straight up.
  const int best = totals[x - 1] < totals[x] ? x - 1 : x;
  return totals[x + 1] < totals[best] ? x + 1 : best;
}

}  // namespace

panorama_overlap overlap_of(plane<const uint8_t> left, plane<const uint8_t> right,
                            kob_point offset) {
  // An offset of {300, -20} pairs the left frame from column 300, without its last 20 rows, with
  // the right frame from row 20, without its last 300 columns.
  const int down = std::max(offset.y, 0);
  const int up = std::max(-offset.y, 0);
  return {left.cropped({offset.x, down, left.width, left.height - up}),
          right.cropped({0, up, right.width - offset.x, right.height - down})};
}

void seam_finder::price_row(const panorama_overlap& overlap, int y, int free_begin, int free_end) {
  const uint8_t* left = overlap.left.row(y);
  const uint8_t* right = overlap.right.row(y);
  uint8_t* costs = row_costs_.data();
  row_costs_.fill(barred_cost);
  for (int x = free_begin; x < free_end; ++x) {
    costs[x] = std::max(left[x], right[x]) - std::min(left[x], right[x]);
  }
}

bool seam_finder::min_cost_path(const panorama_overlap& overlap, int margin,
                                std::span<int32_t> seam) {
  const int width = overlap.width();
  const int height = overlap.height();
  if (!row_costs_.allocate(width) || !totals_.allocate(width + 2, height + 1)) return false;
  std::fill_n(totals_.view().data, width + 2, 0);
  // The crop leaves a row of zeros above and a column on either side, which makes row(-1) and the
  // indices -1 and `width` valid.
  const plane<int32_t> totals = totals_.view().cropped({1, 1, width + 1, height + 1});

  // Capped at half the width, so that a wide margin bars every column instead of crossing over.
  const int side = std::min(margin, width / 2);
  for (int y = 0; y < height; ++y) {
    price_row(overlap, y, std::max(side, seam[y]), width - side);
    accumulate_row(row_costs_, totals.row(y - 1), totals.row(y));
  }

  const int32_t* last = totals.row(height - 1);
  seam[height - 1] = static_cast<int32_t>(std::min_element(last, last + width) - last);
  for (int y = height - 2; y >= 0; --y) seam[y] = cheapest_around(totals.row(y), seam[y + 1]);
  return true;
}

}  // namespace kob::panorama
