// The cheapest path from top to bottom through the overlap of two neighbouring frames.
#pragma once

#include <span>

#include "image/plane.h"

namespace kob::panorama {

// One column for each row of an overlap, counted from the left edge of the right-hand frame.
using panorama_seam = buffer<int32_t>;

// What two frames both show, as each has it.
struct panorama_overlap {
  plane<const uint8_t> left;
  plane<const uint8_t> right;

  int width() const { return left.width; }
  int height() const { return left.height; }
};

// For frames of one size, the right one lying at `offset` from the left one. They do overlap.
panorama_overlap overlap_of(plane<const uint8_t> left, plane<const uint8_t> right,
                            kob_point offset);

// The row of the previous overlap that shows the same as the first row of this one.
constexpr int row_in_previous_overlap(int offset_y, int previous_offset_y) {
  return std::max(offset_y, 0) - std::max(-previous_offset_y, 0);
}

// Keeps its table from one seam to the next.
class seam_finder {
 public:
  // A pixel costs the difference of the two frames, or the most there is where it is barred: in
  // the `margin` columns at either side, and left of the column that `seam` holds for its row on
  // entry. Among equals the seam ends leftmost and steps straight, else left. False when memory
  // ran out.
  [[nodiscard]] bool min_cost_path(const panorama_overlap& overlap, int margin,
                                   std::span<int32_t> seam);

 private:
  void price_row(const panorama_overlap& overlap, int y, int free_begin, int free_end);

  buffer<uint8_t> row_costs_;
  plane_buffer<int32_t> totals_;
};

}  // namespace kob::panorama
