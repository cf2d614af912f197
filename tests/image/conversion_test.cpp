/*
 * Compares whole converted pictures with per-pixel formulas, then checks the value ranges and what
 * a failure leaves behind. Noise is taken from each YUV format to RGBA and back, and chroma_at
 * hides the differences between the layouts so that one loop can check them all.
 */
#include <gtest/gtest.h>

#include "image/colour.h"
#include "image/owned_image.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture.h"

namespace kob {
namespace {

using test::picture;

constexpr kob_image_format yuv_formats[] = {kob_image_format_nv12, kob_image_format_nv21,
                                            kob_image_format_yv12, kob_image_format_yuy2};

// The U and V that cover a pixel.
std::pair<int, int> chroma_at(const picture& p, int x, int y) {
  // The chroma follows the luma plane. For pixel (5, 3) the interleaved formats have their pair in
  // chroma row 1 at bytes 4 and 5, and the planar one has its samples at index 2 of half-width
  // rows. In the packed format two pixels share four bytes, with U and V at 1 and 3.
  const uint8_t* chroma = p->data + p->stride * p->height;
  const uint8_t* pair = chroma + y / 2 * p->stride + (x & ~1);
  const uint8_t* u = chroma + y / 2 * (p->stride / 2) + x / 2;
  switch (p->format) {
    case kob_image_format_nv12: return {pair[0], pair[1]};
    case kob_image_format_nv21: return {pair[1], pair[0]};
    case kob_image_format_yv12: return {u[0], u[p->stride * p->height / 4]};
    default: return {p.pixel(x & ~1, y)[1], p.pixel(x & ~1, y)[3]};
  }
}

TEST(Conversion, VectorsAndTailsFollowThePixelFormulas) {
  for (const kob_image_format format : yuv_formats) {
    // A width of 206 is not divisible by 4, so blocks of 4 pixels or more leave a tail in each
    // row. The padding of 6 shows whether strides are respected.
    const picture yuv = picture::noise(206, 64, format, 6);
    const picture rgba = yuv.converted(kob_image_format_rgba32, 4);
    const picture back = rgba.converted(format);
    for (int i = 0; i < 206 * 64; ++i) {
      const int x = i % 206, y = i / 206;
      const auto [u, v] = chroma_at(yuv, x, y);
      const rgb c = rgb_of(*yuv.pixel(x, y), u, v);
      ASSERT_EQ(std::vector(rgba.pixel(x, y), rgba.pixel(x + 1, y)),
                (std::vector<uint8_t>{c.r, c.g, c.b, 255}));

      // Chroma comes from the first pixel of each group and is not averaged: pixel (5, 3) takes it
      // from (4, 2) in a 4:2:0 format and from (4, 3) otherwise.
      const rgb first = rgb_at(rgba.pixel(x & ~1, is_420(format) ? y & ~1 : y), 0);
      ASSERT_EQ(*back.pixel(x, y), luma_of(c));
      ASSERT_EQ(chroma_at(back, x, y), (std::pair<int, int>{u_of(first), v_of(first)}));
    }
  }
}

TEST(Conversion, KeepsTheRangesOfEachFormat) {
  // White comes out as 234, though a luma of 235 is already full white on the way back.
  EXPECT_EQ(luma_of({255, 255, 255}), 234);
  EXPECT_EQ(luma_of({0, 0, 0}), 16);
  EXPECT_EQ(rgb_of(235, 128, 128).g, 255);
  EXPECT_EQ(rgb_of(16, 128, 128).b, 0);

  // Gray must bypass luma_of, which would turn a 0 into 16, so the round trip gives back the same
  // bytes.
  const picture gray = picture::noise(7, 3, kob_image_format_gray);
  EXPECT_EQ(gray.converted(kob_image_format_rgba32).converted(kob_image_format_gray).bytes(),
            gray.bytes());
}

TEST(Conversion, AFailureIsLoggedAndDestroysTheDestination) {
  test::log_capture log;
  owned_image dst;
  const picture odd(4, 3, kob_image_format_rgba32);
  // YUY2 accepts the odd height of 3. An unknown target format is then refused without a log line
  // and leaves the destination alone.
  EXPECT_EQ(kob_image_convert_to_yuy2(odd.get(), dst.get()), kob_success);
  EXPECT_EQ(kob_image_convert(odd.get(), dst.get(), 6), kob_err_not_supported);
  EXPECT_TRUE(dst);

  // NV12 shares chroma between two rows and needs an even height. This failure comes after the
  // earlier success and has to destroy that picture.
  EXPECT_EQ(kob_image_convert_to_nv12(odd.get(), dst.get()), kob_err_general);
  EXPECT_FALSE(dst);
  EXPECT_EQ(kob_image_convert_to_nv21(picture(4, 4, kob_image_format_nv12).get(), dst.get()),
            kob_err_not_supported);
  EXPECT_EQ(kob_image_convert_to_rgba(nullptr, dst.get()), kob_err_invalid_argument);
  // The lines stand in call order. The first failure logs the broken condition and then the code,
  // the other two just the code.
  EXPECT_EQ(
      log.take_errors(),
      (test::lines{
          "KOB_ASSERTis_even(src->width) && is_even(src->height) FAILED @ kob_image_rgba_to_nv12()",
          test::exception_line(kob_err_general, "from interface->to_nv12(src, dst)",
                               "kob_image_convert_to_nv12"),
          test::exception_line(kob_err_not_supported, "from interface->to_nv21(src, dst)",
                               "kob_image_convert_to_nv21"),
          test::exception_line(
              kob_err_invalid_argument,
              "from validate_image_format_conversion(src, dst, kob_image_format_rgba32)",
              "kob_image_convert_to_rgba")}));
}

}  // namespace
}  // namespace kob
