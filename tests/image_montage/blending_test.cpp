/*
 * Checks how colour differences along a border are spread over the enclosed area and added to an
 * image. The tests build a mask, trace its border and attach a difference to each border point,
 * then evaluate nodes or blend the whole area. Vector code must equal plain arithmetic exactly,
 * while uniform borders have a known answer: the same difference everywhere. Corrections count 128
 * to one colour level, so 30 levels are 3840.
 */
#include "module/engines/image_montage/blending.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "module/engines/image_montage/mean_value.h"
#include "module/engines/image_montage/membrane_kernels.h"
#include "module/engines/image_montage/tables.h"

namespace kob::image_montage {
namespace {

// The border of the shape `is_inside(x, y)`, with `difference()` at each of its points.
MVCBoundaryInfo boundary_of(int width, int height, auto is_inside, auto difference) {
  MVCBoundaryInfo boundary;
  EXPECT_TRUE(boundary.region_mask.allocate(width, height));
  // The mask is a view of the memory that region_mask owns, so the two must stay together in the
  // returned object.
  boundary.mask = boundary.region_mask.view();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      boundary.mask.at(x, y) = is_inside(x, y) ? area::inside : area::outside;
    }
  }
  // Tracing also rewrites the mask, marking the border, so what is still inside afterwards is the
  // strict interior.
  EXPECT_TRUE(trace_border(boundary.mask, boundary.points));
  EXPECT_TRUE(boundary.diffs.allocate(boundary.points.size()));
  // The generator is called once for each border point, in trace order, which keeps the two arrays
  // parallel.
  std::ranges::generate(boundary.diffs, difference);
  return boundary;
}

colour_difference uniform() { return {30, -30, 0}; }

TEST(Blending, TablesFollowTheirFormulas) {
  for (int i = 0; i <= 2048; ++i) {
    ASSERT_EQ(AtanQ11Table[i], std::lround(2048 * std::atan(i / 2048.0)));
  }
  for (int g = 0; g <= 3217; ++g) {
    // Index 3217 is a right angle in Q11, pi / 2 * 2048. Its half is pi / 4, whose tangent of 1
    // makes the last entry 4096.
    ASSERT_EQ(TanHalfQ12Table[g], std::lround(4096 * std::tan(std::numbers::pi * g / 12868)));
  }
  for (int v = 0; v <= 2500; ++v) ASSERT_EQ(SqrtQ10(v), std::lround(1024 * std::sqrt(v)));
  // Above 2500 the root loses its fraction: 2501 gives 50 * 1024 = 51,200, where rounding would
  // give 51,210.
  EXPECT_EQ(SqrtQ10(2501), 51200);
  EXPECT_EQ(SqrtQ10(10'000'000'000), 102'400'000);
}

TEST(Blending, VectorWeightsAreThoseOfThePlainLoop) {
  std::minstd_rand random;
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  // The last is as long as the vectors can take.
  for (const kob_point size : {kob_point{9, 8}, {131, 97}, {4095, 60}}) {
    // The top edge is a zigzag three pixels deep, so the border keeps turning. One channel varies
    // between -255 and 255 while the others sit at the two extremes.
    const MVCBoundaryInfo boundary = boundary_of(
        size.x, size.y, [](int x, int y) { return y >= std::abs(x % 6 - 3); },
        [&] {
          return colour_difference{below(511) - 255, 255, -255};
        });
    std::vector<kob_point> nodes;
    while (nodes.size() < 203) {
      const kob_point node = {below(size.x), below(size.y)};
      // The mask has been traced by now, so border points are left out: a node there would be at
      // distance zero from a border point. The same node may be drawn twice.
      if (boundary.mask.at(node.x, node.y) == area::inside) nodes.push_back(node);
    }
    plane_buffer<correction> membrane;
    ASSERT_TRUE(membrane.allocate(size.x, size.y));
    ASSERT_TRUE(evaluate_nodes(boundary, nodes, membrane.view()));
    for (const kob_point node : nodes) {
      ASSERT_EQ(membrane.view().at(node.x, node.y), evaluate_node(boundary, node))
          << node.x << ", " << node.y;
    }
  }
}

TEST(Blending, ANodeOfAVeryLongBoxDoesNotOverflow) {
  const MVCBoundaryInfo boundary = boundary_of(
      50'000, 7, [](int, int) { return true; }, uniform);
  std::vector<correction> row(50'000);
  const kob_point nodes[] = {{1, 1}, {49'990, 3}};
  // A stride of 0 folds all seven rows onto one, which works because the two nodes differ in x.
  // Squared distances near 50,000 come to about 2.5 billion, above INT32_MAX.
  ASSERT_TRUE(evaluate_nodes(boundary, nodes, {row.data(), 50'000, 7, 0}));
  for (const kob_point node : nodes) EXPECT_NEAR(row[node.x][0], 30 * 128, 16);
}

TEST(Blending, VectorFillsAreThoseOfThePlainLoop) {
  std::minstd_rand random;
  for (const int side : {2, 4, 8, 32}) {
    std::vector<correction> values((side + 1) * (side + 1));
    // The range is -32,640 to 32,640, that is 255 levels of 128 either way.
    for (correction& value : values) value = {0, static_cast<int>(random() % 65281) - 32640, 0, 0};
    const auto at = [&](int x, int y) { return values[y * (side + 1) + x][1]; };
    // The span fills the top edge between its corners, and has to come first because the frame
    // reads that edge.
    fill_span(values.data(), 1, side);
    fill_frame(values.data(), side + 1, side);
    for (int x = 1; x < side; ++x) {
      // The division cuts towards zero: between 0 and -10 over a side of 4, the first value is -2
      // and not -3.
      ASSERT_EQ(at(x, 0), ((side - x) * at(0, 0) + x * at(side, 0)) / side);
      for (int y = 1; y < side; ++y) {
        const int across = (side - x) * at(0, y) + x * at(side, y);
        const int down = (side - y) * at(x, 0) + y * at(x, side);
        ASSERT_EQ(at(x, y), (across + down) / (2 * side));
      }
    }
  }
}

TEST(Blending, ACorrectionIsRoundedAndClamped) {
  constexpr int count = 7;  // whole vectors and a rest
  using bytes = std::vector<uint8_t>;
  // Half a level rounds up, so 64 adds 1 but -64 adds 0, and -65 is the first to subtract 1. The
  // fourth byte keeps the 9 of the output instead of taking the 100 of the input.
  for (const auto& [change, expected] :
       {std::pair<correction, bytes>{{64, 63, -64, 0}, {101, 100, 100, 9}},
        {{-65, 32640, -32640, 0}, {99, 255, 0, 9}}}) {
    bytes output(4 * count, 9);
    add_membrane(bytes(4 * count, 100).data(), std::vector(count, change).data(), count,
                 output.data());
    for (size_t i = 0; i < output.size(); ++i) EXPECT_EQ(output[i], expected[i % 4]) << i;
  }
}

TEST(Blending, EveryEnclosedPixelGetsItsCorrection) {
  // An island that the trace never meets, on the edge of the box and astride its blocks.
  const auto is_inside = [](int x, int y) { return x < 61 || (x > 64 && y > 32); };
  const MVCBoundaryInfo boundary = boundary_of(75, 45, is_inside, uniform);
  MVCContext context;
  ASSERT_TRUE(context.membrane.allocate(75, 45));
  // Zero is far from the expected 3840, so a pixel that blending never reaches is caught.
  fill_plane(context.membrane.view(), correction{});
  ASSERT_TRUE(Blending(boundary, context));
  for (int y = 0; y < 45; ++y) {
    for (int x = 0; x < 75; ++x) {
      // The original shape decides here and not the traced mask, so border pixels and the island
      // are checked too.
      if (!is_inside(x, y)) continue;
      ASSERT_NEAR(context.membrane.view().at(x, y)[0], 30 * 128, 64) << x << ", " << y;
    }
  }
}

TEST(Blending, FailsWhenTheCentreIsNotEnclosed) {
  MVCContext context;
  // The centre column of the box is 32, but the shape ends at column 19.
  EXPECT_FALSE(Blending(boundary_of(
                            64, 16, [](int x, int) { return x < 20; }, uniform),
                        context));
}

}  // namespace
}  // namespace kob::image_montage
