/*
 * Checks the warp that lays two source points onto two destination points and writes gray from a
 * gray or YUY2 source. Random rounds compare it byte for byte with a plain loop that asks the same
 * similarity for each position, so they cannot reveal an error in the similarity itself. The later
 * tests cover that with a quarter turn and a doubling whose results are known, and then try
 * degenerate input.
 */
#include <gtest/gtest.h>

#include <random>

#include "image/similarity.h"
#include "tests/support/picture.h"

namespace kob {
namespace {

using test::picture;

constexpr kob_image_format gray = kob_image_format_gray;

uint8_t plain_sample(const picture& src, const similarity& transform, int column, int row) {
  const auto [across, down] = transform.position_of(column, row);
  // Positions are fractions over the common unit. Division cuts towards zero, so with a positive
  // unit a position less than one pixel before the source still gives 0 and a negative remainder,
  // and is sampled instead of blanked.
  const int64_t m = transform.unit, x = across / m, y = down / m, fx = across % m, fy = down % m;
  if (x < 0 || x >= src->width || y < 0 || y >= src->height) return 0;
  const auto p = [&](int dx, int dy) -> int {
    // The base column and row stop one short of the last so that the neighbour at + 1 exists,
    // which needs a source of at least 2 by 2. The fractions are not adjusted for it.
    return *src.pixel(std::min<int>(x, src->width - 2) + dx,
                      std::min<int>(y, src->height - 2) + dy);
  };
  // The linear and the mixed term are divided separately, and each cut counts towards the exact
  // bytes. Dropping four bits from both sides of the mixed term leaves room for its factor, which
  // can reach 510 in size.
  return p(0, 0) + (fx * (p(1, 0) - p(0, 0)) + fy * (p(0, 1) - p(0, 0))) / m +
         ((fx * fy) >> 4) * (p(0, 0) - p(1, 0) - p(0, 1) + p(1, 1)) / ((m * m) >> 4);
}

TEST(Warp, GivesTheBytesOfThePlainLoop) {
  std::mt19937 random(1);
  const auto below = [&](int n) { return static_cast<int>(random() % n); };
  for (int round = 0; round < 400; ++round) {
    // Widths stay even because YUY2 stores its pixels in pairs. Every fortieth round has a very
    // wide source of 2 to 5 rows.
    const int width = round % 40 == 0 ? 100'000 : 2 + 2 * below(30);
    picture src = picture::noise(width, 2 + below(round % 40 == 0 ? 4 : 60),
                                 round % 3 == 0 ? kob_image_format_yuy2 : gray, below(3), round);
    if (round % 2 == 0) {
      for (uint8_t& byte : src.bytes()) byte = byte < 128 ? 0 : 255;  // the largest products
    }
    const point_pair from = {{width - below(70), below(src->height)},
                             {width - below(70), below(9)}};
    // The first x is at most 8 and the second at least 10, so the destination points never
    // coincide, which would be refused.
    const point_pair to = {{below(9), below(9)}, {10 + below(round % 4 == 0 ? 90 : 20), below(30)}};
    picture dst(10 + below(40), 1 + below(20), gray);
    ASSERT_EQ(kob_image_warp_by_2points(src.get(), from.first, from.second, dst.get(), to.first,
                                        to.second),
              kob_success);
    // The copy provides the dimensions; the loop then overwrites its pixels.
    picture expected = dst;
    for (int i = 0; i < dst->width * dst->height; ++i) {
      expected.bytes()[i] = plain_sample(src, {from, to}, i % dst->width, i / dst->width);
    }
    ASSERT_EQ(dst.bytes(), expected.bytes()) << "round " << round;
  }
}

TEST(Warp, TurnsTheSourceOntoTheDestinationPoints) {
  for (const kob_image_format format : {kob_image_format_gray, kob_image_format_yuy2}) {
    const picture src = picture::noise(20, 20, format, 2);
    picture dst(11, 11, gray);
    ASSERT_EQ(kob_image_warp_by_2points(src.get(), {8, 0}, {8, 10}, dst.get(), {0, 0}, {10, 0}),
              kob_success);
    for (int i = 0; i < 121; ++i) {
      const int x = i % 11, y = i / 11;
      // Going right in the destination goes down in the source, and going down goes left: (3, 2)
      // reads (6, 3). Rows 9 and 10 fall on columns -1 and -2 and are therefore 0.
      EXPECT_EQ(*dst.pixel(x, y), y <= 8 ? *src.pixel(8 - y, x) : 0);
    }
  }
}

TEST(Warp, InterpolatesAlikeHoweverFarApartThePointsAre) {
  const picture src = picture::noise(40, 40, gray);
  for (const int reach : {8, 4000}) {
    picture dst(20, 20, gray);
    ASSERT_EQ(kob_image_warp_by_2points(src.get(), {-reach / 2, 0}, {reach / 2, 0}, dst.get(),
                                        {-reach, 0}, {reach, 0}),
              kob_success);
    for (int i = 0; i < 10; ++i) {
      const int sum =
          *src.pixel(i, i) + *src.pixel(i + 1, i) + *src.pixel(i, i + 1) + *src.pixel(i + 1, i + 1);
      // Both reaches double the size, so an odd destination position such as (3, 3) lies at (1.5,
      // 1.5), midway between four pixels, and gives their mean.
      EXPECT_NEAR(*dst.pixel(2 * i + 1, 2 * i + 1), sum / 4.0, 1.5);
    }
  }
}

TEST(Warp, ServesOrRefusesDegenerateInput) {
  const picture dot = picture::noise(1, 1, gray);
  picture dst(2, 1, gray);
  const auto warp = [&](const picture& src, kob_point from, kob_point to) {
    return kob_image_warp_by_2points(src.get(), {0, 0}, from, dst.get(), {0, 0}, to);
  };
  EXPECT_EQ(warp(dot, {1, 0}, {1, 0}), kob_success);
  EXPECT_EQ(dst.bytes(), (std::vector<uint8_t>{dot.bytes()[0], 0}));
  // Extreme source points are accepted, whereas the destination points below are refused when they
  // coincide or lie too far apart.
  EXPECT_EQ(warp(dot, {INT32_MIN, INT32_MAX}, {23, 0}), kob_success);
  EXPECT_EQ(warp(dot, {1, 0}, {0, 0}), kob_err_invalid_status);
  EXPECT_EQ(warp(dot, {1, 0}, {INT32_MAX, 0}), kob_err_out_of_bound);
  EXPECT_EQ(warp(picture(2, 2, kob_image_format_rgba32), {1, 0}, {1, 0}), kob_err_not_supported);
}

}  // namespace
}  // namespace kob
