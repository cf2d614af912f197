/*
 * Tests the detector from the bottom up: features and variance first, then the choice of training
 * windows, the training and the search in a whole frame. Features are held against plain_feature,
 * which counts pixel by pixel and takes its texture codes from plain_code. The training tests
 * queue samples from a feature_image and then spend a budget of work units in online_update before
 * they ask for a classifier. The last test goes through sod, which gets its target first and then
 * a frame before each search.
 */
#include <gtest/gtest.h>

#include "module/engines/object_tracking/detector/sampler.h"
#include "module/engines/object_tracking/detector/sod.h"
#include "tests/object_tracking/scene.h"

namespace kob::object_tracking {
namespace {

constexpr otrecti target = {40, 40, 42, 42};

feature_image features_of(const picture& pixels) {
  feature_image image;
  EXPECT_TRUE(image.assign(frame_of(*pixels)));
  return image;
}

// Packs six comparisons of neighbouring luma values into a code from 0 to 63. Neighbours are
// offsets in a frame read row after row, so at the left and right edges they wrap into an adjacent
// row.
int plain_code(const frame& img, int x, int y) {
  const int i = y * img.width + x, w = img.width;
  // The first row and the pixel after it get 0, as do the last row and the pixel before it,
  // because a neighbour could fall outside the frame. The smallest i let through, w + 1, reaches
  // back to exactly 0.
  if (i <= w || i >= w * (img.height - 1) - 1) return 0;
  const auto less = [&](int a, int b) {
    return pixel_of(img, (i + a) % w, (i + a) / w).y < pixel_of(img, (i + b) % w, (i + b) / w).y;
  };
  return less(w - 1, -w - 1) | less(w + 1, -w + 1) << 1 | less(w + 1, -w - 1) << 2 |
         less(w, -w) << 3 | less(w - 1, -w + 1) << 4 | less(-1, 1) << 5;
}

svm_vector_t plain_feature(const frame& img, const otrecti& window) {
  // Each of the 3 by 3 cells has 48 colour bins and 64 code bins, 112 in all. The division drops
  // remainders: a 41 by 34 window has cells of 13 by 11, and its last two columns and last row are
  // not counted.
  const int cw = window.width / 3, ch = window.height / 3;
  svm_vector_t feature{};
  for (int k = 0; k < 9; ++k) {
    const otrecti cell = {window.x + k % 3 * cw, window.y + k / 3 * ch, cw, ch};
    float* bins = &feature[k * 112];
    // A cell of 13 by 11 counts colours over 12 by 10 pixels in NV12 and 14 by 11 in YUY2. A cell
    // of one pixel counts no colour at all in NV12.
    for (int i = 0; i < (img.is_nv12() ? ch & ~1 : ch); ++i) {
      for (int j = 0; j < (img.is_nv12() ? cw & ~1 : round_up(cw, 2)); ++j) {
        const yuv p = counted_pixel(img, cell, j, i);
        for (const int bin : {p.y >> 4, 16 + (p.u >> 4), 32 + (p.v >> 4)}) ++bins[bin];
      }
    }
    for (int i = 0; i < cw * ch; ++i) {
      ++bins[48 + plain_code(img, cell.x + i % cw, cell.y + i / cw)];
    }
  }
  for (float& value : feature) value /= static_cast<float>(2 * cw * ch);
  return feature;
}

TEST(Detector, ComputesFeaturesLikeThePlainLoops) {
  for (const kob_image_format format : both_formats) {
    // The flat picture puts whole cells into one bin.
    for (const picture& pixels : {picture::noise(1680, 42, format, 4), picture(1680, 42, format)}) {
      const feature_image image = features_of(pixels);
      for (const otrecti& window :
           {otrecti{0, 0, 1680, 42}, {7, 3, 41, 34}, {1677, 39, 3, 3}, {20, 10, 12, 12}}) {
        svm_vector_t feature;
        // The comparison is exact, without a tolerance. The first window has cells of 560 by 14,
        // so a flat picture puts 7840 counts into one bin.
        image.calc_sod_feature(window, feature);
        EXPECT_TRUE(feature == plain_feature(frame_of(*pixels), window))
            << format << ": " << testing::PrintToString(window);
      }
    }
  }
}

TEST(Detector, TakesTheVarianceOnePixelRightAndDown) {
  picture gray(8, 6, kob_image_format_gray);
  *gray.pixel(7, 5) = 200;
  integral_image integral;
  ASSERT_EQ(integral.init_integral(8, 6), kob_success);
  integral.calc_integral(luma_plane(*gray), {3, 1, 5, 5});
  EXPECT_EQ(integral.calc_variance({4, 2, 2, 2}), 0);
  // Moved by one, the window covers columns 6 and 7 and rows 4 and 5. One 200 among four pixels
  // has mean 50 and mean square 10000, and 10000 - 2500 = 7500.
  EXPECT_EQ(integral.calc_variance({5, 3, 2, 2}), 7500);
  EXPECT_EQ(integral.calc_variance({5, 3, 3, 3}), 7500);  // cut to the frame
  EXPECT_EQ(integral.calc_variance({7, 5, 1, 1}), 0);
}

TEST(Detector, DrawsPositivesOnTheTargetAndNegativesOffIt) {
  const feature_image image = features_of(scene(nv12).with_target(target));
  random_source random;
  sampler windows(image, target, random);
  // The first negative lies half a side, 21 pixels, up and left of the target, and so covers a
  // quarter of it.
  EXPECT_EQ(windows.next_negative(), (otrecti{19, 19, 42, 42}));
  for (int i = 0; i < 100; ++i) {
    EXPECT_GT(get_intersect_ratio(windows.next_positive(), target), 0.85f);
    const otrecti negative = windows.next_negative();
    EXPECT_LE(get_intersect_ratio(negative, target), 0.4f);
    // The overlap is a full window's area, so the negative stays at least one pixel away from the
    // edges of the 320 by 240 frame.
    EXPECT_EQ(rect_overlap_area(negative, {1, 1, 318, 238}), area_of(target));
  }
  EXPECT_FALSE(windows.is_flooded());
}

TEST(Detector, QueuesTwoJobsAndDropsSmallOnesThatFoundNoBackground) {
  const feature_image flat = features_of(picture(160, 120, nv12));
  const auto learner = std::make_unique<trainer>();
  // The jobs of 50 return success but take up no place; the two of 100 fill the queue.
  for (const int n : {50, 100, 50, 100}) {
    ASSERT_TRUE(learner->has_room());
    ASSERT_EQ(learner->queue_samples(flat, target, n), kob_success);
  }
  EXPECT_FALSE(learner->has_room());

  // The start and 200 samples use up the budget; the end of the job needs one more unit.
  ASSERT_EQ(learner->online_update(201, false), kob_success);
  EXPECT_EQ(learner->classifier(), nullptr);
  ASSERT_EQ(learner->online_update(1, false), kob_success);
  EXPECT_NE(learner->classifier(), nullptr);
  EXPECT_TRUE(learner->has_room());
}

TEST(Detector, LearnsFromAJobThatBeginsWithOneLabelOnly) {
  constexpr otrecti small = {40, 40, 15, 15};
  constexpr int pairs = 88;  // which the shuffle happens to open with eleven of a kind
  const feature_image image = features_of(scene(nv12).with_target(small));
  const auto learner = std::make_unique<trainer>();
  ASSERT_EQ(learner->queue_samples(image, small, pairs), kob_success);
  // More than one job needs: counted as in the test above, that is 1 + 2 * 88 + 1 = 178 units.
  ASSERT_EQ(learner->online_update(1000, false), kob_success);

  svm_vector_t feature;
  image.calc_sod_feature(small, feature);
  EXPECT_GT(learner->classifier()->score(feature), 0.5);
  EXPECT_LT(learner->num_support_vectors(), pairs);
}

TEST(Detector, FindsTheTargetInTheRegionThatHoldsIt) {
  const scene film(nv12);
  const auto detector = std::make_unique<sod>();
  ASSERT_EQ(detector->initialization(frame_of(*film.with_target(target)), target), kob_success);
  // One place for each region, in the order of the region numbers; the loop needs at least
  // sod::num_regions entries.
  constexpr kob_point corners[] = {{240, 20}, {20, 170}, {240, 170}, {154, 100}, {20, 20}};
  for (int region = 0; region < sod::num_regions; ++region) {
    const otrecti place = {corners[region].x, corners[region].y, target.width, target.height};
    ASSERT_EQ(detector->set_image(frame_of(*film.with_target(place))), kob_success);
    sod::finding found;
    ASSERT_EQ(detector->detection(target.width, target.height, region, found), kob_success);
    EXPECT_GT(get_intersect_ratio(found.box, place), 0.5f) << region;
    EXPECT_GT(found.confidence, 0.1) << region;
  }
  sod::finding found;
  EXPECT_EQ(detector->detection(321, 40, 0, found), kob_err_invalid_argument);
}

}  // namespace
}  // namespace kob::object_tracking
