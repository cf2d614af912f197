#include "module/engines/image_montage/adaptive_grid.h"

namespace kob::image_montage {
namespace {

constexpr int cell_side = 2;  // pixels of the smallest block

// An aligned square of pixels. It may reach past the mask.
struct square {
  int x;
  int y;
  int side;
};

// A quadtree, built from its leaves: four squares without a border pixel merge into one.
class level_map {
 public:
  // Calls `on_cell(square)` once for each cell that the border crosses.
  bool start(plane<const area> mask, std::span<const kob_point> border, auto on_cell) {
    if (!storage_.allocate(divide_rounding_up(mask.width, cell_side),
                           divide_rounding_up(mask.height, cell_side))) {
      return false;
    }
    is_open_ = storage_.view();
    fill_plane(is_open_, true);
    for (const kob_point p : border) {
      const square cell = {p.x / cell_side * cell_side, p.y / cell_side * cell_side, cell_side};
      bool& is_open = is_open_.at(p.x / cell_side, p.y / cell_side);
      if (std::exchange(is_open, false) && !on_cell(cell)) return false;
    }
    return true;
  }

  // Lists the squares that can merge no further, smallest first.
  bool merge(growing_array<square>& settled) {
    for (int side = cell_side;; side *= 2) {
      const plane<const bool> children = is_open_;
      is_open_.width = divide_rounding_up(children.width, 2);
      is_open_.height = divide_rounding_up(children.height, 2);
      bool any_merged = false;
      for (int y = 0; y < is_open_.height; ++y) {
        for (int x = 0; x < is_open_.width; ++x) {
          const bool merged = are_all_open(children, 2 * x, 2 * y);
          if (!merged && !settle(children, 2 * x, 2 * y, side, settled)) return false;
          is_open_.at(x, y) = merged;  // in place: that child has been read
          any_merged |= merged;
        }
      }
      if (!any_merged) return true;
    }
  }

 private:
  static bool are_all_open(plane<const bool> level, int x, int y) {
    return x + 1 < level.width && y + 1 < level.height && level.at(x, y) && level.at(x + 1, y) &&
           level.at(x, y + 1) && level.at(x + 1, y + 1);
  }

  static bool settle(plane<const bool> level, int left, int top, int side,
                     growing_array<square>& settled) {
    for (int y = top; y < std::min(top + 2, level.height); ++y) {
      for (int x = left; x < std::min(left + 2, level.width); ++x) {
        if (level.at(x, y) && !settled.push_back({x * side, y * side, side})) return false;
      }
    }
    return true;
  }

  plane_buffer<bool> storage_;
  plane<bool> is_open_;  // for each square of the present level, whether it may still merge
};

// The multiple of the coarsest side that is nearest to the middle.
int centre_of(int extent, int coarsest_side) {
  return (extent / coarsest_side + 1) / 2 * coarsest_side;
}

// Whether the square and the pixels along its four sides are all enclosed. That holds for every
// square within the border, but not for the crumbs that the trace has left outside it.
bool can_interpolate(plane<const area> mask, const square& s) {
  if (s.x == 0 || s.y == 0 || s.x + s.side >= mask.width || s.y + s.side >= mask.height) {
    return false;
  }
  for (int y = s.y - 1; y <= s.y + s.side; ++y) {
    const int rim = y >= s.y && y < s.y + s.side ? 1 : 0;
    const area* last = mask.row(y) + s.x + s.side + rim;
    if (find_area(mask.row(y) + s.x - rim, last, area::outside) != last) return false;
  }
  return true;
}

bool add_pixels_as_nodes(plane<const area> mask, const square& s, adaptive_grid& grid) {
  for (int y = s.y; y < std::min(s.y + s.side, mask.height); ++y) {
    for (int x = s.x; x < std::min(s.x + s.side, mask.width); ++x) {
      if (mask.at(x, y) == area::inside && !grid.nodes.push_back({x, y})) return false;
    }
  }
  return true;
}

// A block on the centre's column or row has a further node there, for that line is filled first.
bool add_block(const square& s, adaptive_grid& grid) {
  const kob_point inward = {s.x < grid.centre.x ? 1 : -1, s.y < grid.centre.y ? 1 : -1};
  const kob_point node = {inward.x > 0 ? s.x : s.x + s.side - 1,
                          inward.y > 0 ? s.y : s.y + s.side - 1};
  const bool on_column = s.x == grid.centre.x;
  const bool on_row = s.y == grid.centre.y;
  return grid.blocks.push_back({node, inward, s.side}) && grid.nodes.push_back(node) &&
         (!on_column || grid.nodes.push_back({s.x, node.y})) &&
         (!on_row || grid.nodes.push_back({node.x, s.y})) &&
         (!on_column || !on_row || grid.nodes.push_back(grid.centre));
}

}  // namespace

bool build_grid(plane<const area> mask, std::span<const kob_point> border, adaptive_grid& grid) {
  grid.blocks.clear();
  grid.nodes.clear();
  const auto add_pixels = [&](const square& s) { return add_pixels_as_nodes(mask, s, grid); };
  level_map levels;
  growing_array<square> squares;
  if (!levels.start(mask, border, add_pixels) || !levels.merge(squares)) return false;

  std::ranges::reverse(squares);
  const int coarsest_side = squares.empty() ? cell_side : squares[0].side;
  grid.centre = {centre_of(mask.width, coarsest_side), centre_of(mask.height, coarsest_side)};
  if (area_at(mask, grid.centre.x, grid.centre.y) == area::outside) return false;

  return std::ranges::all_of(squares, [&](const square& s) {
    return can_interpolate(mask, s) ? add_block(s, grid) : add_pixels(s);
  });
}

}  // namespace kob::image_montage
