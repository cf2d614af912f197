#include "module/engines/image_montage/membrane.h"

#include "module/engines/image_montage/membrane_kernels.h"

namespace kob::image_montage {
namespace {

// The quadrants lean on the centre's column and row, and the row on the column. The blocks that
// lie along those lines are the ones right of the column and below the row.
void fill_centre_lines(const adaptive_grid& grid, plane<correction> membrane) {
  const kob_point centre = grid.centre;
  for (const int inward : {1, -1}) {
    for (const grid_block& b : grid.blocks) {
      if (b.inward.y != inward || b.inner_corner().x != centre.x) continue;
      fill_span(&membrane.at(centre.x, b.node.y), inward * membrane.stride, b.side);
    }
  }
  for (const int inward : {1, -1}) {
    for (const grid_block& b : grid.blocks) {
      if (b.inward.x != inward || b.inner_corner().y != centre.y) continue;
      fill_span(&membrane.at(b.node.x, centre.y), inward, b.side);
    }
  }
}

// An edge may end on that of a larger block, which is why those come first.
void fill_quadrant(const adaptive_grid& grid, kob_point inward, plane<correction> membrane) {
  for (const grid_block& b : grid.blocks) {
    if (b.inward != inward) continue;
    correction* node = &membrane.at(b.node.x, b.node.y);
    fill_span(node, inward.y * membrane.stride, b.side);
    fill_span(node, inward.x, b.side);
  }
  for (const grid_block& b : grid.blocks) {
    if (b.inward != inward) continue;
    const int left = std::min(b.node.x, b.node.x + inward.x * b.side);
    const int top = std::min(b.node.y, b.node.y + inward.y * b.side);
    fill_frame(&membrane.at(left, top), membrane.stride, b.side);
  }
}

}  // namespace

void InterpolateMembrane(const adaptive_grid& grid, plane<correction> membrane) {
  fill_centre_lines(grid, membrane);
  // In reading order: the blocks right of and below the centre reach back into earlier quadrants.
  for (const kob_point inward : {kob_point{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
    fill_quadrant(grid, inward, membrane);
  }
}

}  // namespace kob::image_montage
