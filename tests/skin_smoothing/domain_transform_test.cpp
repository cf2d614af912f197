/*
 * Holds the domain transform filters for packed RGB or RGBA and for NV12 to exact bytes. The
 * packed filter is compared with the shared plain reference, the NV12 one with a slow float
 * version written out here: plain_domain_transform() derives weights from the guide's luma, and
 * recurse() runs them over luma and chroma, first along rows and then along columns. Most calls
 * filter in place, with source and destination the same. The rest check that calls with mismatched
 * sizes are refused and that a failed allocation leaves the pixels as they were.
 */
#include "module/engines/skin_smoothing/filter/domain_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/skin_smoothing/plain_filter.h"
#include "tests/support/allocation_failure.h"

namespace kob::skin_smoothing {
namespace {

using test::picture;
using test::plain::grid;

constexpr float sigma_s = 10;
constexpr float sigma_r = 0.5f;

picture noise(int width, int height, uint32_t seed = 1) {
  return picture::noise(width, height, kob_image_format_gray, 3, seed);
}

// Reads a gray picture's bytes as pixels of `channels` bytes, so a width of 24 makes 8 RGB pixels.
// The result is only a view and must not outlive the picture.
packed_view<uint8_t> packed(const picture& bytes, int channels) {
  return {first_plane(*bytes), channels};
}

picture without_alpha(const picture& rgba) {
  // The noise only serves to get a buffer of three bytes per pixel; every pixel is overwritten
  // below.
  picture rgb = noise(3 * rgba->width, rgba->height);
  for_each_point(luma_plane(*rgba).bounds(),
                 [&](int x, int y) { std::copy_n(rgba.pixel(x, y), 3, rgb.pixel(3 * x, y)); });
  return rgb;
}

TEST(DomainTransformRgb, GivesThePlainBytesInPlace) {
  for (const auto& [width, height] : {std::pair{1, 1}, {1, 40}, {40, 1}, {101, 67}}) {
    const picture input = picture::photo("astronaut").cropped({180, 80, 180 + width, 80 + height});
    grid<int> all_skin(width, height);
    // A map value of 128 gives the smoothed pixel its full weight, so the reference's blend yields
    // the bare filter result.
    std::ranges::fill(all_skin.values, 128);
    const picture expected =
        test::plain::filter_and_blend(input, all_skin, {{0, 0, width, height}}, sigma_s, sigma_r);
    const picture three = without_alpha(input);
    // The order of the two calls below matters: `three` guides the first and must still be
    // unfiltered then, as the second overwrites it.
    const picture four = input;
    // Each is guided by the other kind, and the second by its own pixels too.
    ASSERT_EQ(domain_transform_rgb_cpu(packed(four, 4), packed(three, 3), sigma_s, sigma_r,
                                       packed(four, 4)),
              0);
    ASSERT_EQ(domain_transform_rgb_cpu(packed(three, 3), packed(three, 3), sigma_s, sigma_r,
                                       packed(three, 3)),
              0);
    EXPECT_EQ(four.bytes(), expected.bytes());
    EXPECT_EQ(three.bytes(), without_alpha(expected).bytes());
  }
}

TEST(DomainTransformRgb, StopsAtTheEdgesOfTheGuideAndRefusesOtherSizes) {
  const picture src = noise(24, 8);
  const picture checkers = noise(24, 8);
  for_each_point({0, 0, 24, 8},
                 [&](int x, int y) { *checkers.pixel(x, y) = (x / 3 + y) % 2 * 255; });
  const picture dst = noise(24, 8, 2);
  const auto run = [&](packed_view<uint8_t> guide, packed_view<uint8_t> to) {
    return domain_transform_rgb_cpu(packed(src, 3), guide, sigma_s, 0.1f, to);
  };
  // Refused in turn are a guide one row short, a destination of 7 pixels instead of 8, and one of
  // 8 pixels but with four channels against the source's three.
  EXPECT_EQ(run(packed(noise(24, 7), 3), packed(dst, 3)), -1);
  EXPECT_EQ(run(packed(checkers, 3), packed(noise(21, 8), 3)), -1);
  EXPECT_EQ(run(packed(checkers, 3), packed(noise(32, 8), 4)), -1);
  EXPECT_EQ(run(packed(checkers, 3), packed(dst, 3)), 0);
  EXPECT_EQ(test::checksum(*dst), test::checksum(*src));
}

// With chroma for an odd last row and column too.
struct frame {
  // A 7 x 3 frame gets chroma rows of 8 bytes, four pairs, and two such rows.
  frame(int width, int height, uint32_t seed = 1)
      : luma(noise(width, height, seed)),
        chroma(noise(round_up(width, 2), (height + 1) / 2, seed + 1)) {}

  nv12_view<uint8_t> view() const { return {luma_plane(*luma), luma_plane(*chroma)}; }
  bool operator==(const frame& other) const {
    return luma.bytes() == other.luma.bytes() && chroma.bytes() == other.chroma.bytes();
  }

  picture luma;
  picture chroma;
};

// Both ways along one axis, `dx` or `dy` being 1.
void recurse(grid<float>& samples, int channels, int dx, int dy, auto weight) {
  // Works in place: the neighbour blended in has already been filtered, which carries a value
  // along the whole row or column.
  const auto step = [&](int x, int y, int sign, float w) {
    samples(x, y) = (1 - w) * samples(x, y) + w * samples(x + sign * channels * dx, y + sign * dy);
  };
  // Covers the samples that have a predecessor, so it leaves out the first pixel or the first row.
  const kob_rect led = {channels * dx, dy, samples.width, samples.height};
  for_each_point(led, [&](int x, int y) { step(x, y, -1, weight(x / channels, y)); });
  // Walks the same samples from the far end. With five samples of one channel, x goes from 4 down
  // to 1 and updates samples 3 to 0. The weight is still taken at x, so the link between two
  // neighbours weighs the same both ways.
  for_each_point(led, [&](int i, int j) {
    const int x = led.left + led.right - 1 - i;
    const int y = led.top + led.bottom - 1 - j;
    step(x - channels * dx, y - dy, 1, weight(x / channels, y));
  });
}

frame plain_domain_transform(const frame& src, plane<const uint8_t> guide) {
  const auto exponential = [](double x) { return static_cast<float>(std::exp(x)); };
  const float a = -1.41421354f / sigma_s;
  const float b = -1.41421354f / (255 * sigma_r);
  grid<float> luma(src.view().luma);
  grid<float> chroma(src.view().chroma);
  for (const int dx : {1, 0}) {
    const int dy = 1 - dx;
    const auto w = [&](int x, int y) {
      return exponential(
          std::abs(guide.at(x, y) - guide.at(std::max(x - dx, 0), std::max(y - dy, 0))) * b + a);
    };
    recurse(luma, 1, dx, dy, w);
    recurse(chroma, 2, dx, dy, [&](int j, int i) {
      // The pair count is rounded down to even, so an odd last pair takes one luma column even
      // where two exist: of the three pairs of a width of 6, the last reads column 4 only. The
      // second condition keeps a width of 7 from reading a column 7. Rows follow the same rule.
      const bool is_wide = j < (chroma.width / 2 & ~1) && 2 * j + 1 < luma.width;
      const bool is_high = i < (chroma.height & ~1) && 2 * i + 1 < luma.height;
      float sum = 0;
      for_each_point({2 * j, 2 * i, 2 * j + 1 + is_wide, 2 * i + 1 + is_high},
                     [&](int x, int y) { sum += w(x, y); });
      // The halves turn the sum into the mean over the one, two or four luma samples read.
      return sum * ((is_wide ? 0.5f : 1) * (is_high ? 0.5f : 1) * exponential(a + a));
    });
  }
  frame result = src;
  for (const auto& [from, to] :
       {std::pair{luma, result.view().luma}, {chroma, result.view().chroma}}) {
    for (int y = 0; y < to.height; ++y) {
      // The conversion from float to byte drops the fraction; the expected bytes rely on
      // truncation, not rounding.
      std::copy_n(&from.values[y * to.width], to.width, to.row(y));
    }
  }
  return result;
}

TEST(DomainTransformNv12, GivesThePlainBytesInPlace) {
  for (const auto& [width, height] : {std::pair{1, 1}, {6, 6}, {7, 3}, {5, 9}, {1, 8}, {40, 24}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const frame guide(width, height, 5);
    const frame both(width, height);
    const frame expected = plain_domain_transform(both, guide.view().luma);
    ASSERT_EQ(domain_transform_nv12_cpu(both.view(), guide.view(), sigma_s, sigma_r, both.view()),
              0);
    EXPECT_TRUE(both == expected);
  }
}

TEST(DomainTransform, FailsAndWritesNothingWithoutMemory) {
  const frame before(24, 8);
  for (const bool is_nv12 : {false, true}) {
    test::fail_each_allocation([&](const test::heap_monitor& heap) {
      const frame both = before;
      const packed_view<uint8_t> rgb = packed(both.luma, 3);
      const int result = is_nv12 ? domain_transform_nv12_cpu(both.view(), both.view(), sigma_s,
                                                             sigma_r, both.view())
                                 : domain_transform_rgb_cpu(rgb, rgb, sigma_s, sigma_r, rgb);
      EXPECT_EQ(result, heap.has_failed() ? -1 : 0);
      // This works both ways: a failed call must leave every byte alone, and a successful one must
      // change something.
      EXPECT_EQ(both == before, heap.has_failed());
    });
  }
}

}  // namespace
}  // namespace kob::skin_smoothing
