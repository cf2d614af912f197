/*
 * Checks the skin smoothing blender byte for byte against the plain reference, over many sizes,
 * regions and strengths in NV12 and RGBA. Most cases pass through expect_plain_result(), which
 * filters a texture under a random skin map and compares the output with the reference run on the
 * windows that the given rectangles should come to. Within a test one blender serves all cases, so
 * state left over from another size or format would show. The weight table and the blending of a
 * single row are tested on their own.
 */
#include <gtest/gtest.h>

#include "module/engines/skin_smoothing/blend.h"
#include "module/engines/skin_smoothing/filter/bilateral_filter_blender.h"
#include "module/engines/skin_smoothing/filter/edge_weights.h"
#include "tests/skin_smoothing/plain_filter.h"

namespace kob::skin_smoothing {
namespace {

using test::picture;
using test::plain::grid;
using rects = std::vector<kob_rect>;

constexpr kob_image_format nv12 = kob_image_format_nv12;
constexpr kob_image_format rgba = kob_image_format_rgba32;

// Mostly gentle, so that values travel far, with an edge of any strength here and there.
picture texture(int width, int height, kob_image_format format, int padding) {
  picture result = picture::noise(width, height, format, padding);
  uint8_t last = 0;
  for (uint8_t& byte : result.bytes()) {
    // The decision rests on the previous byte as it was before its own change. Unless that is a
    // multiple of 16, the byte is squeezed into 100 to 131: 200 becomes 125.
    if (std::exchange(last, byte) % 16 != 0) byte = 100 + byte / 8;
  }
  return result;
}

picture random_skin_map(int width, int height) {
  picture map = picture::noise(width, height, kob_image_format_gray, 0, 2);
  // Skin values end at 128, the full weight of the blend. About half of the noise lands there.
  for (uint8_t& value : map.bytes()) value = std::min<int>(value, 128);
  return map;
}

// `windows` are what `rois` come to.
void expect_plain_result(bilateral_filter_blender_t& blender, const picture& input,
                         const rects& rois, const rects& windows, float sigma_s = 37.5f,
                         float sigma_r = 0.5f) {
  SCOPED_TRACE(testing::Message() << input->format << ": " << input->width << " x "
                                  << input->height);
  const picture skin = random_skin_map(input->width, input->height);
  picture result = input;
  // The fill makes a byte that the blender never writes stand out, where a copy of the input could
  // hide it.
  std::ranges::fill(result.bytes(), 0xEE);
  ASSERT_EQ(bilateral_filter_blender_filter_and_blend(blender, *input, luma_plane(*skin), rois,
                                                      sigma_s, sigma_r, *result),
            kob_success);
  const grid<int> values(luma_plane(*skin));
  EXPECT_EQ(result.bytes(),
            test::plain::filter_and_blend(input, values, windows, sigma_s, sigma_r).bytes());
}

TEST(EdgeWeights, HaveTheirKnownValues) {
  const weight_parameters preview(37.5f, 5 * 0.0286f);
  const weight_table table = make_weight_table(preview);
  // The values agree with 128 * exp(-sqrt(2) / sigma_s - d * sqrt(2) / (255 * sigma_r)), rounded,
  // for a difference d: 123.3 at 0, 118.6 at 1, and just over 0.5 at 142, the last that is not
  // zero.
  EXPECT_EQ(std::vector<int>(table.begin(), table.begin() + 12),
            (std::vector{123, 119, 114, 110, 106, 102, 98, 94, 90, 87, 84, 80}));
  EXPECT_EQ(table[142], 1);
  EXPECT_EQ(table[143], 0);
  EXPECT_EQ(preview.uvWeightRate, 0.927349508f);
}

TEST(Blender, GivesThePlainBytesAtEverySize) {
  const struct {
    int width, height, padding;
    float sigma_s, sigma_r;
  } cases[] = {{2, 2, 0, 10, 0.5f},      {7, 37, 3, 37.5f, 0.143f}, {128, 64, 0, 400, 1},
               {147, 135, 5, 78, 0.03f}, {130, 3, 0, 12.5f, 1},     {1, 5, 0, 10, 0.5f},
               {16, 70, 0, 37.5f, 0.5f}, {41, 1, 2, 10, 0.5f}};
  bilateral_filter_blender_t blender;
  for (const auto& [width, height, padding, sigma_s, sigma_r] : cases) {
    for (const kob_image_format format : {nv12, rgba}) {
      // Windows are cut to even sizes: 7 x 37 is filtered as 6 x 36, while 1 x 5 and 41 x 1 leave
      // no window at all.
      expect_plain_result(blender, texture(width, height, format, padding), {{0, 0, width, height}},
                          {{0, 0, width & ~1, height & ~1}}, sigma_s, sigma_r);
    }
  }
}

TEST(Blender, GivesThePlainBytesInRegions) {
  const struct {
    rects rois;
    // It is the size that is made even, not the position: from 3 to 100 are 97 columns, cut to 96,
    // so the window ends at 99 and still starts at 3. Overlapping and repeated rectangles all
    // stay. Inverted ones are dropped, as is one a single column wide. In the last case right
    // minus left does not fit into 32 bits.
    rects windows;
  } cases[] = {
      {{{3, 5, 100, 72}}, {{3, 5, 99, 71}}},
      {{{0, 0, 80, 50}, {31, 17, 110, 70}, {10, 8, 41, 21}},
       {{0, 0, 80, 50}, {31, 17, 109, 69}, {10, 8, 40, 20}}},
      {{{0, 0, 110, 74}, {0, 0, 110, 74}}, {{0, 0, 110, 74}, {0, 0, 110, 74}}},
      {{{50, 10, 20, 40}, {4, 4, 5, 40}, {7, 7, 9, 9}}, {{7, 7, 9, 9}}},
      {{{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}}, {}},
  };
  bilateral_filter_blender_t blender;
  for (const kob_image_format format : {nv12, rgba}) {
    const picture input = texture(111, 75, format, 6);
    for (const auto& [rois, windows] : cases) expect_plain_result(blender, input, rois, windows);
  }
}

TEST(Blender, TheLargestRectangleFiltersEveryPixelOfRgba) {
  bilateral_filter_blender_t blender;
  // For RGBA a rectangle that ends at the last index, not one past it, stands for the whole
  // picture, odd sizes included. That holds even for 30 x 1, where the rectangle itself has no
  // height. NV12 gets no such extension: 69 x 39 is cut to 68 x 38.
  for (const auto& [width, height] : {std::pair{70, 40}, {71, 35}, {5, 9}, {30, 1}, {1, 30}}) {
    expect_plain_result(blender, texture(width, height, rgba, 0), {{0, 0, width - 1, height - 1}},
                        {{0, 0, width, height}});
  }
  expect_plain_result(blender, texture(70, 40, nv12, 0), {{0, 0, 69, 39}}, {{0, 0, 68, 38}});
}

// The blender itself has no use for three channels, nor for a map that ends within a pair.
TEST(Blend, TakesEveryLayoutOfARow) {
  constexpr int map_width = 127;
  const picture skin = random_skin_map(map_width, 1);
  for (const int channels : {2, 3}) {
    const int width = channels == 2 ? 64 : map_width;
    const picture input = picture::noise(channels * width, 1, kob_image_format_gray, 0, 3);
    const picture smoothed = picture::noise(channels * width, 1, kob_image_format_gray, 0, 4);
    // The row is blended over a copy, as the check below still needs the smoothed bytes.
    const picture result = smoothed;
    blend_row(channels, input->data, skin->data, result->data, width);
    for (int i = 0; i < channels * width; ++i) {
      // Both bytes of a chroma pair take the map value of the pair's first column. The 64th pair
      // reads index 126, the last of the 127.
      const int m = skin->data[channels == 2 ? i & ~1 : i / 3];
      // With 100 in the input, 50 smoothed and a map value of 32, the sum is 11200, and the shift
      // drops the fraction of 87.5 to give 87.
      ASSERT_EQ(result->data[i], (input->data[i] * (128 - m) + smoothed->data[i] * m) >> 7);
    }
  }
}

}  // namespace
}  // namespace kob::skin_smoothing
