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
  EXPECT_EQ(src.resized(4, 1).bytes(), (bytes{0, 127, 255, 255}));

  picture wide(3'000'000, 1, gray);  // its Q10 positions leave 32 bits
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
  EXPECT_EQ(crop_resize_grayimage_nn(luma_plane(*src), {5, 5, 5, 9}, luma_plane(*dst)),
            kob_success);
  EXPECT_EQ(dst.bytes(), (bytes{0, 0}));
}

TEST(Resample, AColourCropLeavesAlphaAlone) {
  picture src(3, 1, kob_image_format_rgba32);
  std::ranges::copy(bytes{10, 20, 30, 40, 30, 40, 50, 60}, src.pixel(1, 0));
  const picture dst(2, 1, kob_image_format_rgba32);
  EXPECT_EQ(crop_resize_image_bilinear(*dst, *src, {1, 0, 2, 1}), kob_success);
  EXPECT_EQ(dst.bytes(), (bytes{10, 20, 30, 0, 20, 30, 40, 0}));
  EXPECT_EQ(crop_resize_image_bilinear(*dst, *src, {1, 0, 4, 1}), kob_err_invalid_argument);
}

}  // namespace
}  // namespace kob
