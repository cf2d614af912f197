// The outline of the skin-colour table: cells whose values are fixed, the values that the others
// may take, and how many cells of each value lie where. Samples decide the rest.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/colour.h"
#include "module/engines/skin_smoothing/maps/skin_color_lut.h"

namespace kob::training {

inline constexpr int axis_cells = 1 << skin_smoothing::lut_axis_bits;
inline constexpr int table_cells = axis_cells * axis_cells * axis_cells;

// A cell's value is its level times the step.
inline constexpr int level_step = 16;
inline constexpr int top_level = 8;

// Beyond this U5, bright slices hold only faint bands that fall by one V5 for every two U5.
inline constexpr int last_u_before_bands = 17;

// Both ends included.
struct interval {
  int low;
  int high;

  constexpr bool contains(int value) const { return low <= value && value <= high; }
};

inline constexpr interval whole_axis = {0, axis_cells - 1};

struct cell {
  int y;
  int u;
  int v;

  static constexpr cell at(int index) {
    return {index / (axis_cells * axis_cells), index / axis_cells % axis_cells, index % axis_cells};
  }
  constexpr int index() const { return (y * axis_cells + u) * axis_cells + v; }
};

struct box {
  interval y;
  interval u;
  interval v;

  constexpr bool contains(cell c) const {
    return y.contains(c.y) && u.contains(c.u) && v.contains(c.v);
  }
};

inline constexpr box whole_table = {whole_axis, whole_axis, whole_axis};

struct chroma_cell {
  int u;
  int v;
};

// Gray walls, concrete and gray hair must never be smoothed as skin, so these are 0 at every
// luma. Neutral lies on the corner of four cells and a camera's gray carries a level or two of
// chroma noise: every cell that such gray reads is here but the warm one, U5 15 and V5 16, in
// which much of the lightest skin lies.
inline constexpr int neutral_cell = colourless >> skin_smoothing::lut_dropped_bits;
inline constexpr chroma_cell gray_chroma[] = {{neutral_cell, neutral_cell},
                                              {neutral_cell, neutral_cell - 1},
                                              {neutral_cell - 1, neutral_cell - 1}};

// How many cells of a box have one of these levels.
struct quota {
  box cells;
  interval levels;
  int count;
  bool is_minimum = false;

  // Negative for too few.
  int excess(int actual) const { return is_minimum && actual > count ? 0 : actual - count; }
};

struct outline {
  std::vector<interval> levels;  // that each cell may take
  std::vector<quota> quotas;
};

outline skin_table_outline();

int count_stray_cells(const outline& wanted, std::span<const uint8_t> table);
int count_missed_quotas(const outline& wanted, std::span<const uint8_t> table);

}  // namespace kob::training
