/*
 * Builds the constraints that a skin table must meet and counts where a finished table breaks
 * them. The constraints come in two kinds: a range of levels for each cell, and quotas on how many
 * cells of a box hold certain levels. Both are derived from the same slice data, with fixed rows
 * and cells narrowing the ranges further. The ranges must be complete before the quotas are made,
 * because rows that can hold no skin are recognised by them.
 */
#include "training/skin_smoothing/outline.h"

#include <algorithm>

namespace kob::training {
namespace {

// Some cells of a slice, and their bounding box.
struct area {
  // 0 if the slice has no such area, and then the box means nothing.
  int count = 0;
  interval u{};
  interval v{};
};

struct slice {
  int largest_value;
  area skin;    // the cells above 0
  area core{};  // the cells of 128
};

// Indexed by y. Slice 9, for one, reaches 128, has 60 cells above 0 within u 0 to 15 and v 17 to
// 24, and a single 128 at u 14, v 20.
constexpr slice slices[axis_cells] = {
    {32, {40, {0, 18}, {22, 24}}},                              // Y5 0
    {48, {38, {0, 17}, {21, 23}}},                              // Y5 1
    {96, {35, {0, 17}, {20, 23}}},                              // Y5 2
    {112, {56, {0, 16}, {19, 23}}},                             // Y5 3
    {112, {74, {0, 16}, {18, 23}}},                             // Y5 4
    {112, {82, {0, 16}, {17, 23}}},                             // Y5 5
    {112, {67, {0, 15}, {17, 22}}},                             // Y5 6
    {96, {55, {0, 15}, {17, 23}}},                              // Y5 7
    {112, {46, {0, 15}, {16, 24}}},                             // Y5 8
    {128, {60, {0, 15}, {17, 24}}, {1, {14, 14}, {20, 20}}},    // Y5 9
    {128, {77, {0, 16}, {16, 24}}, {1, {13, 13}, {20, 20}}},    // Y5 10
    {128, {75, {0, 15}, {16, 24}}, {7, {12, 14}, {18, 21}}},    // Y5 11
    {128, {58, {2, 15}, {17, 24}}, {2, {12, 12}, {20, 21}}},    // Y5 12
    {128, {58, {5, 16}, {16, 26}}, {6, {11, 14}, {18, 22}}},    // Y5 13
    {128, {61, {9, 16}, {16, 27}}, {15, {11, 14}, {18, 24}}},   // Y5 14
    {128, {75, {8, 16}, {17, 29}}, {20, {10, 14}, {18, 24}}},   // Y5 15
    {128, {88, {8, 16}, {17, 30}}, {19, {10, 14}, {19, 24}}},   // Y5 16
    {128, {108, {7, 16}, {17, 31}}, {18, {10, 14}, {18, 25}}},  // Y5 17
    {128, {119, {7, 16}, {17, 31}}, {29, {9, 14}, {18, 28}}},   // Y5 18
    {128, {135, {6, 18}, {17, 31}}, {34, {9, 14}, {18, 26}}},   // Y5 19
    {128, {155, {5, 19}, {16, 31}}, {44, {8, 14}, {18, 31}}},   // Y5 20
    {128, {172, {5, 21}, {16, 31}}, {54, {8, 15}, {19, 30}}},   // Y5 21
    {128, {187, {4, 25}, {17, 31}}, {66, {7, 14}, {19, 31}}},   // Y5 22
    {128, {204, {4, 30}, {17, 31}}, {68, {7, 13}, {19, 31}}},   // Y5 23
    {128, {228, {3, 31}, {16, 31}}, {73, {6, 14}, {18, 31}}},   // Y5 24
    {128, {244, {3, 31}, {15, 31}}, {72, {6, 14}, {17, 31}}},   // Y5 25
    {128, {263, {2, 31}, {15, 31}}, {73, {5, 14}, {17, 31}}},   // Y5 26
    {128, {280, {2, 31}, {16, 31}}, {67, {5, 13}, {17, 31}}},   // Y5 27
    {128, {308, {1, 31}, {15, 31}}, {59, {5, 12}, {16, 31}}},   // Y5 28
    {128, {335, {1, 31}, {14, 31}}, {46, {5, 12}, {15, 31}}},   // Y5 29
    {128, {343, {1, 31}, {13, 31}}, {48, {6, 11}, {14, 31}}},   // Y5 30
    {128, {339, {1, 31}, {13, 31}}, {36, {7, 11}, {14, 31}}},   // Y5 31
};

// Of the levels 1 to 7. The slices settle the other two.
constexpr int cells_by_level[] = {766, 611, 439, 422, 316, 428, 625};

// The values from V5 `first_v` on. The rest of the row is 0.
struct fixed_row {
  int y;
  interval u;
  int first_v;
  // They must end within the row: the 19 values from V5 13 on fill it exactly, up to 31.
  std::vector<int> values;
};

const fixed_row fixed_rows[] = {
    {0, {0, 16}, 22, {16, 16}},
    {0, {17, 18}, 22, {32, 32, 16}},
    {5, {9, 9}, 17, {16, 80, 112, 112, 80, 32}},
    {12, {12, 12}, 17, {32, 96, 112, 128, 128, 112, 96, 48}},
    {20, {5, 5}, 22, {16, 16, 16, 16}},
    {20, {8, 8}, 20, {32, 112, 128, 128, 128, 112, 112, 112, 112, 112, 112, 128}},
    {20, {10, 10}, 18, {32, 96, 112, 128, 128, 128, 128, 128, 128, 128, 128, 112, 112, 112}},
    {20, {13, 13}, 16, {32, 80, 128, 128, 128, 128, 128, 112, 112, 112, 112, 96, 96, 80, 64, 48}},
    {20, {15, 15}, 16, {16, 48, 96, 112, 112, 96, 64, 48, 48, 32, 32, 16}},
    {20, {19, 19}, 18, {32, 48}},
    {31,
     {9, 9},
     13,
     {112, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
      128}},
    {31, {14, 14}, 21, {16, 16, 16, 32, 48, 64, 64, 64, 32}},
    {31, {31, 31}, 14, {16, 16, 32, 48, 64, 64, 48, 16, 0, 0, 0, 0, 16, 32, 16}},
    // Of the 611 rows that the slices span, 610 hold skin. No real colour lies in this one.
    {23, {29, 29}, 0, {}},
};

constexpr struct {
  cell place;
  int value;
} fixed_cells[] = {
    {{19, 13, 19}, 128},  // RGB 200, 150, 120
    {{26, 14, 18}, 112},  // RGB 255, 220, 200
};

constexpr interval only(int value) { return {value, value}; }

int highest_level(cell c) {
  constexpr int first_banded_slice = 22;
  const slice& s = slices[c.y];
  const auto covers = [c](const area& a) {
    // Without the test of the count, the zeroed box of a missing core would still contain the cell
    // at u 0, v 0.
    return a.count > 0 && a.u.contains(c.u) && a.v.contains(c.v);
  };
  if (!covers(s.skin)) return 0;
  if (covers(s.core)) return top_level;
  // In the bands the cap is 80 up to slice 22 and 64 from slice 23 on.
  if (c.u > last_u_before_bands) return (c.y > first_banded_slice ? 64 : 80) / level_step;
  // No cell outside the core's box may be 128, so a slice that reaches 128 still stops one level
  // lower here, at 112.
  return std::min(s.largest_value / level_step, top_level - 1);
}

// Later steps overwrite earlier ones: caps first, then fixed rows, then fixed cells, and grays
// last, so that a gray is held at 0 whatever the other data say.
std::vector<interval> allowed_levels() {
  std::vector<interval> levels(table_cells);
  for (int i = 0; i < table_cells; ++i) levels[i] = {0, highest_level(cell::at(i))};
  for (const fixed_row& row : fixed_rows) {
    for (int u = row.u.low; u <= row.u.high; ++u) {
      // The cells of a row lie side by side along v. For the row at y 5, u 9, which starts at V5
      // 17, v 17 may only be 16, v 18 only 80, and v 0 to 16 keep the 0 they are filled with.
      const auto first = levels.begin() + cell{row.y, u, 0}.index();
      std::fill_n(first, axis_cells, only(0));
      std::ranges::transform(row.values, first + row.first_v,
                             [](int value) { return only(value / level_step); });
    }
  }
  for (const auto& [place, value] : fixed_cells) levels[place.index()] = only(value / level_step);
  for (int y = 0; y < axis_cells; ++y) {
    for (const auto [u, v] : gray_chroma) levels[cell{y, u, v}.index()] = only(0);
  }
  return levels;
}

quota at_least_one(const box& cells, interval levels) { return {cells, levels, 1, true}; }

// The area has its count and touches each side of its box.
void add_area(int y, const area& a, interval levels, std::vector<quota>& quotas) {
  if (a.count == 0) return;
  quotas.push_back({{only(y), a.u, a.v}, levels, a.count});
  for (const int u : {a.u.low, a.u.high}) {
    quotas.push_back(at_least_one({only(y), only(u), a.v}, levels));
  }
  for (const int v : {a.v.low, a.v.high}) {
    quotas.push_back(at_least_one({only(y), a.u, only(v)}, levels));
  }
}

}  // namespace

outline skin_table_outline() {
  constexpr interval any_skin = {1, top_level};
  outline result = {allowed_levels(), {}};
  for (int level = 1; level < top_level; ++level) {
    result.quotas.push_back({whole_table, only(level), cells_by_level[level - 1]});
  }
  for (int y = 0; y < axis_cells; ++y) {
    const auto& [largest_value, skin, core] = slices[y];
    add_area(y, skin, any_skin, result.quotas);
    add_area(y, core, only(top_level), result.quotas);
    // The count of skin cells does not say how high they go, so at least one must reach the
    // slice's largest value.
    result.quotas.push_back(
        at_least_one({only(y), skin.u, skin.v}, only(largest_value / level_step)));
    // The first and last u are left out, as add_area already asks for skin there.
    for (int u = skin.u.low + 1; u < skin.u.high; ++u) {
      const std::span row(&result.levels[cell{y, u, 0}.index()], axis_cells);
      // A row whose cells may only be 0, like the one at y 23, u 29, could never meet the quota
      // below.
      if (std::ranges::all_of(row, [](interval levels) { return levels.high == 0; })) continue;
      result.quotas.push_back(at_least_one({only(y), only(u), skin.v}, any_skin));
    }
  }
  return result;
}

// The table must hold table_cells values. One that is no multiple of level_step is stray whatever
// its range, and a cell counts once even if it breaks both rules.
int count_stray_cells(const outline& wanted, std::span<const uint8_t> table) {
  int stray = 0;
  for (int i = 0; i < table_cells; ++i) {
    stray += table[i] % level_step != 0 || !wanted.levels[i].contains(table[i] / level_step);
  }
  return stray;
}

// Recounts the whole table for each quota, so the result does not rest on the running counts that
// the annealer keeps.
int count_missed_quotas(const outline& wanted, std::span<const uint8_t> table) {
  return std::ranges::count_if(wanted.quotas, [table](const quota& q) {
    int actual = 0;
    for (int i = 0; i < table_cells; ++i) {
      // The division rounds down, so a value between two levels counts as the lower one here. It
      // is count_stray_cells that reports such values.
      actual += q.cells.contains(cell::at(i)) && q.levels.contains(table[i] / level_step);
    }
    return q.excess(actual) != 0;
  });
}

}  // namespace kob::training
