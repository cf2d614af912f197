/*
 * Holds the histograms and steps of mean shift against direct loops in double precision, then
 * tests the parts around them. A viewer puts a picture behind a scaled_frame and a mean_shift
 * reading from it; plain_histogram measures the same window, and plain_step builds on it to give
 * the expected shift. The other tests cover when a target stands out from its surroundings, which
 * pixels a scaled frame picks and how the pool replaces and chooses models.
 */
#include "module/engines/object_tracking/mean_shift.h"

#include <gtest/gtest.h>

#include <cmath>

#include "module/engines/object_tracking/model_pool.h"
#include "module/engines/object_tracking/surroundings.h"
#include "tests/object_tracking/scene.h"

namespace kob::object_tracking {
namespace {

// Windows over a picture, at its own scale.
struct viewer {
  explicit viewer(picture shown) : pixels(std::move(shown)) {
    image.borrow(frame_of(*pixels));
    EXPECT_EQ(windows.begin_frame(), kob_success);
  }

  // Keep this order: members are initialised as declared, and windows is built on image. pixels
  // must outlive the frame that image borrows from it.
  picture pixels;
  scaled_frame image;
  mean_shift windows{image};
};

// Twelve bits, from the upper four of y, u and v, with y lowest: 128 for all three gives 8 + 128 +
// 2048 = 2184.
int bin_of(const yuv& p) { return p.y >> 4 | p.u >> 4 << 4 | p.v >> 4 << 8; }

double plain_weight(const otrecti& box, int j, int i) {
  const int hw = box.width / 2, hh = box.height / 2;
  // 1 in the middle, falling to 0 on the ellipse inside the box: at a width of 44, a pixel 11
  // columns out on the middle row weighs 0.75. Both sides must be at least 2, since their halves
  // are divisors.
  return std::max(1 - std::pow(1.0 * (i - hh) / hh, 2) - std::pow(1.0 * (j - hw) / hw, 2), 0.0);
}

std::vector<double> plain_histogram(const frame& img, const otrecti& box) {
  std::vector<double> bins(colour_histogram::size);
  double sum = 0;
  for (int i = 0; i < box.height; ++i) {
    for (int j = 0; j < box.width; ++j) {
      // The sum takes in the pixels skipped on the next line too, so the bins of an odd NV12 box
      // can add up to less than 1.
      sum += plain_weight(box, j, i);
      // In a 43 by 39 box this leaves out column 42 and row 38, which have no partner inside the
      // box.
      if (img.is_nv12() && ((j | 1) >= box.width || (i | 1) >= box.height)) continue;
      bins[bin_of(counted_pixel(img, box, j, i))] += plain_weight(box, j, i);
    }
  }
  for (double& bin : bins) bin /= sum;
  return bins;
}

vector2f plain_step(const frame& img, const otrecti& box, const colour_histogram& model) {
  const std::vector<double> candidate = plain_histogram(img, box);
  double x = 0, y = 0, sum = 0;
  for (int i = 0; i < box.height; ++i) {
    for (int j = 0; j < box.width; ++j) {
      // In YUY2 the walk starts on an even column, 60 for a box at 61, and both pixels of a pair
      // count with the same offset.
      const int bin = bin_of(pixel_of(img, (img.is_nv12() ? box.x : box.x & ~1) + j, box.y + i));
      // An empty bin must not reach the division below. It can turn up in NV12, where the last odd
      // row or column is not in the histogram.
      if (plain_weight(box, j, i) < 1e-6 || candidate[bin] == 0) continue;
      // A colour with four times the share in the model that it has in the window weighs 2.
      const double weight = std::sqrt(model[bin] / candidate[bin]);
      x += weight * ((img.is_nv12() ? j : j & ~1) - box.width / 2);
      y += weight * (i - box.height / 2);
      sum += weight;
    }
  }
  // An offset from the middle of the box, not a position.
  return {static_cast<float>(x / sum), static_cast<float>(y / sum)};
}

TEST(MeanShift, MeasuresAndStepsLikeThePlainLoops) {
  for (const kob_image_format format : both_formats) {
    viewer v(scene(format).with_target({40, 40, 56, 56}));
    const frame img = frame_of(*v.pixels);
    const colour_histogram model = v.windows.make_histogram(otrecti{44, 44, 48, 48});
    for (const otrecti& box :
         {otrecti{30, 30, 44, 38}, {61, 33, 43, 39}, {51, 50, 7, 4}, {0, 21, 320, 91}}) {
      SCOPED_TRACE(testing::PrintToString(box));
      const std::vector<double> expected = plain_histogram(img, box);
      const colour_histogram& measured = v.windows.make_histogram(box);
      for (int bin = 0; bin < colour_histogram::size; ++bin) {
        ASSERT_NEAR(measured[bin], expected[bin], 1e-4) << bin;
      }
      const vector2f step = v.windows.find_next_location(model, box);
      EXPECT_NEAR(step.x, plain_step(img, box, model).x, 0.02);
      EXPECT_NEAR(step.y, plain_step(img, box, model).y, 0.02);
    }
  }
}

TEST(MeanShift, ServesWindowsThatAreTinyOrReachPastTheFrame) {
  for (const kob_image_format format : both_formats) {
    viewer v(picture::noise(100, 40, format));
    const colour_histogram model = v.windows.make_histogram(otrecti{78, 10, 22, 20});
    // This fractional window also ends at column 100, and has to measure like the whole one at 78.
    EXPECT_NEAR(v.windows.similarity(model, otrectf{78.5f, 10, 21.5f, 20}), 1, 1e-4);
    EXPECT_GT(v.windows.localize_target(model, {-50, -50, 300, 300}).similarity, 0);
    // Half of a side of 0 or 1 is 0, which leaves no weights to measure with: the box must come
    // back unchanged.
    for (const otrectf& box : {otrectf{80, 12, 1, 9}, {80, 12, 9, 1}, {80, 12, 0, 0}}) {
      const match found = v.windows.localize_target(model, box);
      EXPECT_EQ(found.similarity, 0);
      EXPECT_EQ(found.box, box);
    }
  }
}

TEST(Surroundings, AllowLearningOnlyFromATargetThatStandsOut) {
  picture rgba(160, 120, kob_image_format_rgba32);
  for (int i = 0; i < 40 * 40; ++i) {  // four coloured squares on black
    const int x = i % 40, y = i / 40;
    uint8_t* rgb = rgba.pixel(60 + x, 40 + y);
    // Red changes from left to right and green from top to bottom; with full blue that makes blue,
    // magenta, cyan and white.
    rgb[0] = x < 20 ? 0 : 255;
    rgb[1] = y < 20 ? 0 : 255;
    rgb[2] = 255;
  }
  viewer v(rgba.converted(nv12));
  const auto is_safe = [&](const otrectf& box) {
    const colour_histogram model = v.windows.make_histogram(box);
    return stands_out(v.windows, model, box);
  };
  EXPECT_TRUE(is_safe({60, 40, 40, 40}));
  // This window ends at column 49, so it sees black on black and has nothing to tell it from its
  // surroundings.
  EXPECT_FALSE(is_safe({10, 10, 40, 40}));
}

TEST(ScaledFrame, SamplesTheNearestPixelsInWhateverOrderTheyAreAskedFor) {
  constexpr int step_x = 202 * 1024 / 84, step_y = 150 * 1024 / 62;
  for (const kob_image_format format : both_formats) {
    const picture pixels = picture::noise(202, 150, format, 6);
    const frame source = frame_of(*pixels);
    scaled_frame scaled;
    ASSERT_TRUE(scaled.resize(source, 84, 62));
    // The last area contains the other two, so whatever the earlier calls left behind must not
    // disturb it.
    for (const otrecti& area : {otrecti{35, 20, 9, 9}, {70, 3, 14, 5}, {0, 0, 84, 62}}) {
      const frame& img = scaled.covering(area);
      for (int y = area.y; y < area.bottom(); ++y) {
        for (int x = area.x; x < area.right(); ++x) {
          // Steps are in 1024ths of a pixel, 2462 across. For x = 35, NV12 takes luma from 35 *
          // 2462 >> 10 = 84 and chroma from the pair at 80, while YUY2 moves whole pairs and takes
          // column 80 + 1 = 81.
          const int pair_x = (x / 2 * step_x >> 10) * 2, row = y * step_y >> 10;
          const yuv expected = format == yuy2 ? pixel_of(source, pair_x + x % 2, row)
                                              : pixel_of(source, x * step_x >> 10, row, pair_x,
                                                         (y / 2 * step_y >> 10) * 2);
          ASSERT_EQ(pixel_of(img, x, y), expected) << x << ", " << y;
        }
      }
    }
  }
}

// Dark and light gray, with this share of the light.
colour_histogram grays(float light) {
  colour_histogram hist;
  float* bins = hist.luma_bins_of(128, 128);
  bins[0] = 1 - light;
  bins[15] = light;
  hist.close(std::identity());
  return hist;
}

TEST(ModelPool, KeepsTheFirstModelAndReplacesOneOfTheClosestPair) {
  const auto pool = std::make_unique<model_pool>();
  for (const float light : {0.0f, 0.01f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.91f, 0.9f}) {
    pool->add(grays(light));
  }
  // Ten models fill the pool, so this one replaces one of the two most alike: 0.91 and 0.9 have a
  // coefficient of 0.99985, ahead of 0 and 0.01 with 0.995. It lands in place 8.
  pool->add(grays(1));
  const auto holds = [&](int i, float light) {
    return get_bhattacharyya_coeff((*pool)[i], grays(light)) > 0.99999f;
  };
  EXPECT_TRUE(holds(0, 0) && holds(8, 1) && holds(9, 0.9f));

  pool->get_representative_model(grays(0.1f));  // model 2 fits better, but not clearly
  EXPECT_EQ(&pool->representative(), &(*pool)[0]);
  // Here the first model reaches only √0.5 = 0.71 against a full match by model 6, a clear lead,
  // unlike the 0.95 against 1 above.
  pool->get_representative_model(grays(0.5f));
  EXPECT_EQ(&pool->representative(), &(*pool)[6]);
}

}  // namespace
}  // namespace kob::object_tracking
