/*
 * Checks nearest and bilinear resizing and cropping against small hand-worked pictures and against
 * a plain loop. Gray crops may reach past the source and are then filled with zeros, while a
 * colour crop that does so is refused. Several destinations start as noise, so a byte the code
 * forgets to write shows up as a difference.
 */
#include "image/resample.h"

#include <gtest/gtest.h>

#include "tests/support/picture.h"

namespace kob {
namespace {

using test::picture;
using bytes = std::vector<uint8_t>;

constexpr kob_image_format gray = kob_image_format_gray;

TEST(Resample, NearestTakesTheTopLeftOfEachCell) {
  const picture src = picture::noise(4, 4, gray, 3);
  const picture dst(2, 2, gray);
  EXPECT_EQ(resize_grayimage_nn(luma_plane(*dst), luma_plane(*src)), kob_success);
  EXPECT_EQ(dst.bytes(),
            (bytes{*src.pixel(0, 0), *src.pixel(2, 0), *src.pixel(0, 2), *src.pixel(2, 2)}));
  EXPECT_EQ(resize_grayimage_nn({dst->data, 0, 2, 2}, luma_plane(*src)), kob_err_invalid_argument);
}

TEST(Resample, BilinearStopsAtTheLastPixel) {
  picture src(2, 1, gray);
  src.bytes()[1] = 255;
  // The step is 2 * 1024 / 4 = 512 in Q10, so the samples lie at 0, 0.5, 1 and 1.5. The second is
  // 127.5 cut to 127, and the last blends pixel 1 with itself for want of a right neighbour.
  EXPECT_EQ(src.resized(4, 1).bytes(), (bytes{0, 127, 255, 255}));

  picture wide(3'000'000, 1, gray);  // its Q10 positions leave 32 bits
  // The fourth sample is at 3 * 750,000 = 2,250,000, which in Q10 is 2,304,000,000 and so above
  // INT32_MAX.
  wide.bytes()[2'250'000] = 9;
  EXPECT_EQ(wide.resized(4, 1).bytes(), (bytes{0, 0, 0, 9}));
}

TEST(Resample, ACropIsZeroOutsideTheSource) {
  const picture src = picture::noise(30, 30, gray);
  for (const kob_rect crop :
       {kob_rect{-10, -10, 10, 10}, {20, 15, 40, 35}, {30, 0, 50, 20}, {-25, 0, -5, 20}}) {
    const picture dst = picture::noise(20, 20, gray);
    EXPECT_EQ(crop_resize_grayimage_nn(luma_plane(*src), crop, luma_plane(*dst)), kob_success);
    EXPECT_EQ(dst.bytes(), src.cropped(crop).bytes());
  }
  const picture dst = picture::noise(2, 1, gray);
  // A crop of no width succeeds, and the noise must still be overwritten with zeros.
  EXPECT_EQ(crop_resize_grayimage_nn(luma_plane(*src), {5, 5, 5, 9}, luma_plane(*dst)),
            kob_success);
  EXPECT_EQ(dst.bytes(), (bytes{0, 0}));
}

TEST(Resample, AColourCropLeavesAlphaAlone) {
  picture src(3, 1, kob_image_format_rgba32);
  std::ranges::copy(bytes{10, 20, 30, 40, 30, 40, 50, 60}, src.pixel(1, 0));
  const picture dst(2, 1, kob_image_format_rgba32);
  // The crop is one pixel wide, so the second sample lies halfway to pixel 2, outside the crop but
  // inside the source: (10 + 30) / 2 = 20.
  EXPECT_EQ(crop_resize_image_bilinear(*dst, *src, {1, 0, 2, 1}), kob_success);
  EXPECT_EQ(dst.bytes(), (bytes{10, 20, 30, 0, 20, 30, 40, 0}));
  EXPECT_EQ(crop_resize_image_bilinear(*dst, *src, {1, 0, 4, 1}), kob_err_invalid_argument);
}

// One channel at a position in Q10.
int plain_sample(const picture& src, int x, int y, int channel) {
  const auto at = [&](int column, int row) {
    return src.pixel(std::min(column, src->width - 1), std::min(row, src->height - 1))[channel];
  };
  const auto across = [&](int row) {
    return at(x / 1024, row) * (1024 - x % 1024) + at(x / 1024 + 1, row) * (x % 1024);
  };
  // Each pass multiplies by 1024, so the sum is at most 255 * 2^20, which fits an int, and the
  // shift removes both factors at once.
  return (across(y / 1024) * (1024 - y % 1024) + across(y / 1024 + 1) * (y % 1024)) >> 20;
}

TEST(Resample, AColourCropIsThatOfThePlainLoop) {
  const picture src = picture::noise(70, 40, kob_image_format_rgba32, 3);
  // The last crop is empty: its step is 0, so the whole destination repeats the source's last
  // pixel.
  for (const kob_rect crop : {kob_rect{0, 0, 70, 40}, {9, 5, 45, 39}, {69, 39, 69, 39}}) {
    for (const auto& [width, height] : {kob_point{3, 2}, {37, 35}, {101, 83}}) {
      const picture dst = picture::noise(width, height, kob_image_format_rgba32, 1);
      picture expected = dst;
      for (int i = 0; i < width * height; ++i) {
        // The step is cut to an integer before it is multiplied, and the order matters: for 70
        // pixels onto 37 it is 1937, so column 36 reads at 69,732 and not at 69,742.
        const int x = crop.left * 1024 + i % width * (rect_width(crop) * 1024 / width);
        const int y = crop.top * 1024 + i / width * (rect_height(crop) * 1024 / height);
        for (int k = 0; k < 3; ++k) {
          expected.pixel(i % width, i / width)[k] = plain_sample(src, x, y, k);
        }
      }
      EXPECT_EQ(crop_resize_image_bilinear(*dst, *src, crop), kob_success);
      EXPECT_EQ(dst.bytes(), expected.bytes());
    }
  }
}

}  // namespace
}  // namespace kob
