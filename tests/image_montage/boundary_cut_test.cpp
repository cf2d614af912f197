/*
 * Checks the two steps that fix the outline of a blend: finding the cheapest seam on each side of
 * an object, and tracing the border of the resulting mask. Seams are compared with a plain dynamic
 * programme, where the handling of ties matters as much as the costs. Traces are compared as small
 * drawings, which also show which pixels are dropped and when a trace fails.
 */
#include "module/engines/image_montage/boundary_cut.h"

#include <gtest/gtest.h>

#include "image/colour.h"
#include "module/engines/image_montage/seam.h"
#include "tests/support/picture.h"

namespace kob::image_montage {
namespace {

using test::picture;
using drawing = std::vector<std::string>;

constexpr kob_image_format rgba = kob_image_format_rgba32;

// The plain dynamic programme over positions `first` to `last`, with `cost(step, position)`.
std::vector<int32_t> plain_seam(int steps, int first, int last, int outer, auto cost) {
  // Columns below `first` stay unused so that positions can serve as indices directly. Choices
  // hold, for each step, the position the path came from.
  std::vector totals(steps, std::vector<int>(last + 1));
  auto choices = totals;
  for (int step = 0; step < steps; ++step) {
    for (int i = first; i <= last; ++i) {
      totals[step][i] = cost(step, i);
      if (step == 0) continue;
      const std::vector<int>& before = totals[step - 1];
      const auto is_cheaper = [&](int a, int b) { return before[a] < before[b]; };
      // The first of equal candidates wins, so a tie prefers to go straight, then to come from i +
      // 1, then from i - 1. At either end the missing neighbour is replaced by i itself.
      choices[step][i] = std::min({i, std::min(i + 1, last), std::max(i - 1, first)}, is_cheaper);
      totals[step][i] += before[choices[step][i]];
    }
  }
  int position = outer;
  for (int distance = 0; distance <= last - first; ++distance) {
    // The scan runs from the outer end inwards and replaces its choice just for a strictly smaller
    // total, so a tie ends at the outermost position.
    const int i = outer == first ? first + distance : last - distance;
    if (totals.back()[i] < totals.back()[position]) position = i;
  }
  std::vector<int32_t> path(steps);
  for (int step = steps - 1; step >= 0; --step) {
    // The path is read backwards: each position is stored and then exchanged for the one that led
    // to it. The choice read at step 0 is not used.
    path[step] = std::exchange(position, choices[step][position]);
  }
  return path;
}

TEST(BoundaryCut, SeamsAreThoseOfThePlainLoop) {
  constexpr int width = 150;
  constexpr int height = 61;
  const picture patch = picture::noise(width, height, rgba, 0, 1);
  picture main_image = picture::noise(width, height, rgba, 0, 2);
  picture forbidden = picture::noise(width, height, kob_image_format_gray);
  for (uint8_t& value : forbidden.bytes()) value = value < 40 ? 1 : 0;
  for (int i = 0; i < width * height; ++i) {  // equal pixels make for ties
    // Some 150 of 256 first bytes qualify, so more than half of the pixels cost nothing unless
    // they are forbidden.
    if (main_image.bytes()[4 * i] < 150) {
      std::copy_n(&patch.bytes()[4 * i], 4, &main_image.bytes()[4 * i]);
    }
  }
  const auto down = [&](int y, int x) {
    const int difference =
        gray_of(rgb_at(main_image.pixel(0, y), x)) - gray_of(rgb_at(patch.pixel(0, y), x));
    // A forbidden pixel costs 65,535, just more than the largest squared difference, 255 * 255 =
    // 65,025. It is a penalty and not a wall, so a seam can still cross it. Even 150 steps of the
    // highest cost stay near 19.6 million.
    return difference * difference + 65535 * *forbidden.pixel(x, y);
  };
  const auto across = [&](int x, int y) { return down(y, x); };

  const seam_scene scene = {
      rgba_view(*main_image), rgba_view(*patch), luma_plane(*forbidden), width, height,
      {37, 1, width - 1, 40}};
  const auto seam = [&](seam_kind kind) {
    buffer<int32_t> path;
    EXPECT_TRUE(find_seam(scene, kind, path));
    return std::vector(path.begin(), path.end());
  };
  EXPECT_EQ(seam(seam_kind::left), plain_seam(height, 0, 36, 0, down));
  // Just row 0 lies above the object and no column lies to its right, yet both searches get two
  // positions, rows 0 to 1 and columns 148 to 149, and so reach into the object.
  EXPECT_EQ(seam(seam_kind::top), plain_seam(width, 0, 1, 0, across));
  EXPECT_EQ(seam(seam_kind::right), plain_seam(height, width - 2, width - 1, width - 1, down));
  EXPECT_EQ(seam(seam_kind::bottom), plain_seam(width, 41, height - 1, height - 1, across));
}

TEST(BoundaryCut, EqualImagesAreCutAlongTheOutline) {
  const picture image = picture::noise(20, 15, rgba);
  MVCBoundaryInfo info;
  // With no difference anywhere every path ties, so the seams must settle on the outermost rows
  // and columns.
  ASSERT_TRUE(BoundaryCut(*image, *image, {}, {0, 0, 19, 14}, {5, 5, 12, 9}, info));
  // The four corners belong to two sides each, hence 70 - 4 = 66 points. The points below show
  // that they run clockwise from the top left.
  ASSERT_EQ(info.points.size(), 2u * (20 + 15) - 4);
  EXPECT_EQ(info.points[0], (kob_point{0, 0}));
  EXPECT_EQ(info.points[19], (kob_point{19, 0}));
  EXPECT_EQ(info.points[19 + 14], (kob_point{19, 14}));
}

// '.' is outside, 'o' border and '#' inside. Empty when the trace fails.
drawing traced(drawing rows) {
  constexpr std::string_view symbols = ".o#";
  std::vector<area> cells;
  for (const std::string& row : rows) {
    for (const char symbol : row) cells.push_back(symbol == '#' ? area::inside : area::outside);
  }
  const int width = rows[0].size();
  growing_array<kob_point> points;
  // The trace works on the cells in place, so they hold its result afterwards.
  if (!trace_border({cells.data(), width, static_cast<int>(rows.size()), width}, points)) return {};
  for (size_t i = 0; i < cells.size(); ++i) {
    // Adding 1 turns the values of outside, border and inside, which are -1, 0 and 1, into indices
    // of the symbols.
    rows[i / width][i % width] = symbols[static_cast<int>(cells[i]) + 1];
  }
  return rows;
}

TEST(BoundaryCut, TheTracePeelsSpursBack) {
  // The two outer pixels of the spur in the third row go, as neither touches three others. Its
  // first pixel and the bump at the top each do, and stay as border.
  EXPECT_EQ(traced({".#......",  //
                    "#####...",  //
                    "########",  //
                    "#####...",  //
                    "#####..."}),
            (drawing{".o......",  //
                     "o#ooo...",  //
                     "o####o..",  //
                     "o###o...",  //
                     "ooooo..."}));
}

// The scan drops every pixel before the first with three neighbours inside: here one with two.
TEST(BoundaryCut, TheTraceStartsAtThreeNeighbours) {
  EXPECT_EQ(traced({"#....",  //
                    "####.",  //
                    "####.",  //
                    "####."}),
            (drawing{".....",  //
                     "oooo.",  //
                     "o##o.",  //
                     "oooo."}));
}

TEST(BoundaryCut, ATraceThatCannotStartOrCloseFails) {
  // On a bare diagonal the middle pixel has two neighbours and the ends one, so no start is found.
  EXPECT_EQ(traced({"#..", ".#.", "..#"}), drawing{});
  EXPECT_EQ(traced({".###", "..##", "##..", "##.#"}), drawing{});  // a dead end at the start
  EXPECT_EQ(traced({"#.###", "#.###", "#####", "#####", "#####"}), drawing{});  // too long
}

}  // namespace
}  // namespace kob::image_montage
