// The grid on which the membrane is worked out: square blocks, small at the border and large
// inside.
#pragma once

#include "module/engines/image_montage/border_trace.h"

namespace kob::image_montage {

// A block has its node in the corner farthest from the centre of the grid, and is interpolated
// from there to the row and the column just beyond its other end.
struct grid_block {
  kob_point node;
  kob_point inward;  // each 1 or -1: from the node into the block
  int side;          // a power of two, at least 2

  // The corner opposite the node.
  kob_point inner_corner() const {
    return {node.x + inward.x * (side - 1), node.y + inward.y * (side - 1)};
  }
};

// Covers each inside pixel of a mask by a block, or makes it a node of its own.
struct adaptive_grid {
  kob_point centre{};                // no block reaches across the lines above and left of it
  growing_array<grid_block> blocks;  // largest first
  growing_array<kob_point> nodes;    // where the membrane is computed rather than interpolated
};

// False when memory ran out or the centre lies outside the enclosed area.
[[nodiscard]] bool build_grid(plane<const area> mask, std::span<const kob_point> border,
                              adaptive_grid& grid);

}  // namespace kob::image_montage
