/*
 * Checks the stages behind the skin map one at a time: the colour table, the detector, the box
 * filter and the resamplers. Vectors and noise pictures are wrapped as planes, through which the
 * kernels write into memory that the test owns. The results are compared with small tables or with
 * test::plain at the same size and radius. Much of it concerns edges: odd sizes, padding, single
 * rows and empty maps.
 */
#include <gtest/gtest.h>

#include "module/engines/skin_smoothing/maps/box_filter.h"
#include "module/engines/skin_smoothing/maps/skin_color_lut.h"
#include "module/engines/skin_smoothing/maps/skin_detector.h"
#include "module/engines/skin_smoothing/maps/skin_lookup.h"
#include "module/engines/skin_smoothing/resamplers.h"
#include "tests/skin_smoothing/plain_filter.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/log_capture.h"

namespace kob::skin_smoothing {
namespace {

using test::picture;
using test::plain::grid;
using bytes = std::vector<uint8_t>;
using residuals = std::vector<int16_t>;

template <typename T>
plane<T> rows_of(std::vector<T>& values, int width) {
  // The plane borrows the vector's memory, so the vector must not grow while it is in use. Width
  // counts elements, not pixels: three chroma pairs make a width of 6. An empty map of width 0
  // must not divide by zero.
  return {values.data(), width, width > 0 ? static_cast<int>(values.size()) / width : 0, width};
}

TEST(SkinTable, KnowsSkinFromGray) {
  EXPECT_EQ(skin_value(160, 104, 152), 128);
  const struct {
    uint8_t colour[3];
    int value;
  } cases[] = {{{200, 150, 120}, 128}, {{255, 220, 200}, 112}, {{0, 0, 0}, 0},
               {{128, 128, 128}, 0},   {{255, 255, 255}, 0},   {{40, 200, 90}, 0}};
  for (const auto& [colour, value] : cases) {
    bytes pixels;
    for (int i = 0; i < 2 * 70; ++i) pixels.insert(pixels.end(), colour, colour + 3);
    bytes half_map(35);
    look_up_skin_means({rows_of(pixels, 3 * 70), 3}, rows_of(half_map, 35));
    EXPECT_EQ(half_map, bytes(35, value));
  }
  EXPECT_TRUE(std::ranges::all_of(skin_color_lut(), [](int v) { return v % 16 == 0 && v <= 128; }));
  for (const auto& [us, vs] : test::grays_that_are_not_skin) {
    // The table is indexed by the upper five bits of Y, so steps of 8 meet all 32 levels.
    for (int y = 0; y < 256; y += 8) {
      for (int u = us.low; u <= us.high; ++u) {
        for (int v = vs.low; v <= vs.high; ++v) {
          EXPECT_EQ(skin_value(y, u, v), 0) << "Y, U, V " << y << ", " << u << ", " << v;
        }
      }
    }
  }
}

TEST(SkinMap, IsThePlainOneAtEverySize) {
  const struct {
    int width, height, padding, radius;
  } cases[] = {{150, 40, 0, 3}, {9, 9, 0, 1},  {131, 33, 0, 2}, {131, 33, 5, 2},
               {40, 1, 0, 1},   {1, 40, 0, 1}, {2100, 5, 2, 12}};
  // One detector serves all the sizes, so its buffers have to adapt to larger and to smaller
  // frames.
  skin_detector_t detector;
  for (const kob_image_format format : {kob_image_format_nv12, kob_image_format_rgba32}) {
    for (const auto& [width, height, padding, radius] : cases) {
      SCOPED_TRACE(testing::Message() << format << ": " << width << " x " << height);
      const picture input = picture::noise(width, height, format, padding);
      ASSERT_EQ(skin_detector_detect_skin(detector, radius, *input), kob_success);
      EXPECT_EQ(grid<int>(skin_detector_get_result(detector)),
                test::plain::skin_map(input, radius));
    }
  }
}

TEST(SkinMap, AnOddLastRowAndColumnUseTheirOwnChromaWhereThereIsSome) {
  bytes frame = {160, 160, 160, 0,  160, 160, 160, 0,  160, 160, 160, 0,  // luma
                 128, 90,  128, 90, 128, 90,  104, 152};
  skin_detector_t detector;
  // With 20 bytes, pixel (2, 2) has its own pair, 104 and 152, and is worth 128; the clipped 2 x 2
  // window averages it with three zeros to 32. With 19 bytes the second chroma row is incomplete,
  // the row above stands in without skin, and the corner is 0.
  for (const auto& [size, corner] : {std::pair{20, 32}, {19, 0}}) {
    const kob_image image = {frame.data(), size, 3, 3, kob_image_format_nv12, 4, 0};
    ASSERT_EQ(skin_detector_detect_skin(detector, 1, image), kob_success);
    EXPECT_EQ(skin_detector_get_result(detector).at(2, 2), corner);
  }
}

TEST(SkinMap, HalfMapsOfAFrameAgreeWithItsFullMap) {
  const picture frame = picture::noise(2100, 6, kob_image_format_nv12, 3);
  bytes full(2100 * 6);
  bytes halved(1050 * 3);
  bytes half = halved;
  look_up_skin(nv12_view_of(*frame), rows_of(full, 2100));
  downsize_map_by_2(rows_of(full, 2100), rows_of(halved, 1050));
  look_up_skin_means(nv12_view_of(*frame), rows_of(half, 1050));
  EXPECT_EQ(half, halved);

  look_up_skin_corners(nv12_view_of(*frame), rows_of(half, 1050));
  // Half row r matches full row 2r, which starts at 4200r. So i = 1051, row 1 and column 1, is
  // compared with 4202, the top left pixel of its block.
  for (int i = 0; i < 1050 * 3; ++i) ASSERT_EQ(half[i], full[i / 1050 * 4200 + i % 1050 * 2]);
}

TEST(BoxFilter, IsTheMeanOfTheClippedWindowInPlaceAndLeavesPaddingAlone) {
  const struct {
    int width, height, radius;
  } cases[] = {{70, 9, 0}, {4, 4, 1}, {90, 30, 4}, {200, 10, 12}, {5, 60, 12}, {1, 1, 3}};
  for (const auto& [width, height, radius] : cases) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const picture before = picture::noise(width, height, kob_image_format_gray, 1);
    const picture map = before;
    ASSERT_EQ(average_filter_map(luma_plane(*map), radius, luma_plane(*map)), 0);
    EXPECT_EQ(grid<int>(luma_plane(*map)),
              test::plain::box_filter(grid<int>(luma_plane(*before)), radius));
    EXPECT_EQ(*map.pixel(width, 0), *before.pixel(width, 0));
  }
}

// The mean of one row of 255 among rows of 254 comes to a half, or just short of it.
TEST(BoxFilter, RoundsExactlyInLargeWindows) {
  for (const int radius : {2000, 2100}) {  // either side of the limit of the float quotient
    const int width = 2 * radius + 100;
    // Two rows are fewer than the radius, so each window spans both. A mean of exactly 254.5
    // rounds to 255, but the final 254 pulls the windows that reach it just under the half, to
    // 254. These are the last radius + 1 columns of both rows: 4002 values for radius 2000.
    bytes map(width, 254);
    map.resize(2 * width, 255);
    map.back() = 254;
    ASSERT_EQ(average_filter_sse(rows_of(map, width), radius, rows_of(map, width)), kob_success);
    EXPECT_EQ(std::count(map.begin(), map.end(), 254), 2 * (radius + 1));
  }
}

TEST(BoxFilter, WritesNothingWithoutMemory) {
  const picture before = picture::noise(20, 20, kob_image_format_gray);
  test::log_capture log;
  test::fail_each_allocation([&](const test::heap_monitor& heap) {
    const picture map = before;
    const int result = average_filter_map(luma_plane(*map), 2, luma_plane(*map));
    EXPECT_EQ(result, heap.has_failed() ? -1 : 0);
    // Source and destination are the same map, so giving up halfway would destroy the input. A
    // failure has to come before the first write.
    EXPECT_EQ(map.bytes() == before.bytes(), heap.has_failed());
    EXPECT_EQ(log.take_errors().size(), heap.has_failed() ? 1u : 0u);
  });
}

TEST(Resamplers, MapsFollowTheirRoundingAndRepeatTheirEdges) {
  // Halving rounds the mean of four with halves up: 0, 0, 0, 2 give 1, and 0, 0, 0, 1 give 0. An
  // odd last column is dropped. Doubling rounds up in each of its two directions, so the middle of
  // 0, 0, 1, 0 becomes 1 although the mean is 0.25. An empty source yields zeros.
  const struct {
    void (*resample)(plane<const uint8_t>, plane<uint8_t>);
    int src_width;
    bytes src;
    int width;
    bytes expected;
  } cases[] = {
      {downsize_map_by_2, 7, {1, 2, 0, 0, 0, 0, 99, 3, 4, 0, 2, 0, 1, 99}, 3, {3, 1, 0}},
      {upsize_map_by_2,
       2,
       {0, 100, 50, 201},
       4,
       {0, 50, 100, 100, 25, 88, 151, 151, 50, 126, 201, 201, 50, 126, 201, 201}},
      {upsize_map_by_2, 2, {0, 0, 1, 0}, 3, {0, 0, 0, 1, 1, 0, 1, 1, 0}},
      {upsize_map_by_4, 2, {0, 4, 8, 12}, 6, {0, 1, 2, 3, 4, 4, 2, 3,  4,  5, 6, 6, 4, 5,  6,
                                              7, 8, 8, 6, 7, 8, 9, 10, 10, 6, 7, 8, 9, 10, 10}},
      {upsize_map_by_4, 1, {9, 1}, 1, {9, 7, 5, 3, 3, 3}},
      // What tiny frames come to: a single row, and none.
      {upsize_map_by_4, 2, {0, 4}, 5, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
      {upsize_map_by_4, 0, {}, 3, {0, 0, 0}},
      {upsize_map_by_2, 0, {}, 1, {0, 0}},
  };
  for (auto c : cases) {
    bytes dst(c.expected.size(), 0xEE);
    c.resample(rows_of(c.src, c.src_width), rows_of(dst, c.width));
    EXPECT_EQ(dst, c.expected);
  }
}

TEST(Resamplers, AFrameIsHalvedUpToItsOddEdges) {
  bytes luma = {1, 2, 10, 3, 5, 21, 7, 8, 40};
  bytes chroma = {0, 10, 0, 20, 5, 50, 0, 30, 2, 40, 8, 60, 1, 100, 2, 200, 9, 99};
  bytes half_luma(4);
  bytes half_chroma(8);
  downsize_nv12_by_2({rows_of(luma, 3), rows_of(chroma, 6)},
                     {rows_of(half_luma, 2), rows_of(half_chroma, 4)});
  // A full block gives (1 + 2 + 3 + 5 + 2) >> 2 = 3. At the odd edges two pixels remain, 10 and 21
  // making 16, and the corner keeps its 40. U and V are averaged apart in the same way.
  EXPECT_EQ(half_luma, (bytes{3, 16, 8, 40}));
  EXPECT_EQ(half_chroma, (bytes{1, 25, 7, 55, 2, 150, 9, 99}));
}

TEST(Resamplers, ResidualsRoundAwayFromZero) {
  residuals luma = {0, 1, 1, 2};
  residuals chroma = {10, -10, -3, 3};
  residuals full_luma(12);
  residuals full_chroma(8);
  upsize_residual_by_2({rows_of(luma, 2), rows_of(chroma, 4)},
                       {rows_of(full_luma, 4), rows_of(full_chroma, 8)});
  // Halves go away from zero for either sign: 10 and -3 meet at 3.5 and give 4, while -10 and 3
  // give -4. The usual (sum + 1) >> 1 would turn the latter into -3.
  EXPECT_EQ(full_luma, (residuals{0, 1, 1, 1, 1, 2, 2, 2, 1, 2, 2, 2}));
  EXPECT_EQ(full_chroma, (residuals{10, -10, 4, -4, -3, 3, -3, 3}));
}

}  // namespace
}  // namespace kob::skin_smoothing
