// Blink and smile detection.
#include <gtest/gtest.h>

#include "embedded/blink_model.h"
#include "embedded/smile_model.h"
#include "kob/kob.h"
#include "module/engines/face_features/expression/blink_detection_core.h"
#include "module/engines/face_features/expression/smile_detection_core.h"
#include "tests/support/handle.h"
#include "tests/support/portraits.h"

namespace kob::face_features {
namespace {

using test::admiral;
using test::astronaut;
using test::picture;
using test::portrait;

constexpr kob_image_format gray = kob_image_format_gray;

// Pulls the skin above the eye down over it, and draws the lashes as a sagging line.
void close_eye(const picture& image, kob_point eye) {
  // Writes through a const reference: the constness covers the picture object, not its pixels.
  for (int dx = -11; dx <= 11; ++dx) {
    // The integer division makes the line sag: row 2 in the middle, row 0 at 9 columns out, where
    // 81 / 40 is 2. It is three rows thick, 50 in its core and 100 above and below.
    const int lashes = 2 - dx * dx / 40;
    // The skin tone of a column comes from 16 rows below the eye's middle. The loop stops at 5
    // rows below, so it never reads a pixel that it has already painted.
    for (int dy = -6; dy <= 5; ++dy) {
      *image.pixel(eye.x + dx, eye.y + dy) =
          std::abs(dy - lashes) < 2 && std::abs(dx) < 10
              ? 50 + 50 * std::abs(dy - lashes)
              : *image.pixel(eye.x + dx, eye.y + 16) - 25 - 2 * dy;
    }
  }
}

class Expression : public testing::Test {
 protected:
  // Runs with whatever threshold the handle has at the time, so a test that changes it affects the
  // later calls.
  kob_blink_detection_result blink(const picture& image, const point_pair& eyes) {
    kob_blink_detection_result result{};
    EXPECT_EQ(
        kob_blink_detection_run(blink_.get(), image.get(), &eyes.first, &eyes.second, &result),
        kob_success);
    return result;
  }

  kob_smile_detection_result smile(const picture& image, const point_pair& eyes) {
    kob_smile_detection_result result{};
    EXPECT_EQ(kob_smile_detection_run_in_image(smile_.get(), image.get(), &eyes.first, &eyes.second,
                                               &result),
              kob_success);
    return result;
  }

  // Shows a frame for each letter, 's' with a smile; answers '+' where the face counts as smiling.
  std::string preview(int32_t tracking_id, std::string frames) {
    const picture blank(8, 8, gray);
    const auto& [left, right] = astronaut().eyes;
    // The string is a copy, overwritten letter by letter, so the answer lines up with the frames
    // given.
    for (char& frame : frames) {
      kob_smile_detection_result result{};
      const picture& image = frame == 's' ? astronaut().gray : blank;
      EXPECT_EQ(kob_smile_detection_run_in_preview(smile_.get(), image.get(), &left, &right,
                                                   tracking_id, &result),
                kob_success);
      frame = result.is_smiling ? '+' : '-';
    }
    return frames;
  }

  test::handle<kob_blink_detection> blink_ = KOB_HANDLE(blink_detection);
  test::handle<kob_smile_detection> smile_ = KOB_HANDLE(smile_detection);
};

TEST_F(Expression, AWinkIsToldFromOpenEyes) {
  const kob_blink_detection_result behind_glasses = blink(admiral().gray, admiral().eyes);
  EXPECT_FALSE(behind_glasses.left_blink || behind_glasses.right_blink);
  for (const bool left : {true, false}) {
    // A fresh copy for each round; otherwise the eye closed in the first would still be closed in
    // the second.
    portrait face = astronaut();
    close_eye(face.gray, left ? face.eyes.first : face.eyes.second);
    for (const portrait& view : {face, face.turned()}) {
      const kob_blink_detection_result result = blink(view.gray, view.eyes);
      EXPECT_EQ(result.left_blink, left);
      EXPECT_EQ(result.right_blink, !left);
    }
  }
}

TEST_F(Expression, ABroadSmileScoresAboveClosedLips) {
  const kob_smile_detection_result broad = smile(astronaut().gray, astronaut().eyes);
  EXPECT_TRUE(broad.is_smiling);
  // The margin of 20 asks for a clear gap between the two faces, not just for scores on either
  // side of the threshold.
  EXPECT_GT(broad.score, smile(admiral().gray, admiral().eyes).score + 20);
}

TEST_F(Expression, AScoreAtTheThresholdIsASmileButNoBlink) {
  const picture noise = picture::noise(80, 80, gray);
  const point_pair eyes = {{30, 20}, {50, 20}};
  const int32_t blink_score = blink(noise, eyes).left_score;
  const int32_t smile_score = smile(noise, eyes).score;
  // The two comparisons differ at equality: a blink needs a score above the threshold, a smile one
  // that reaches it. With scores of 40, the blink thresholds are 40 and then 39, the smile
  // thresholds 41 and then 40, and in both cases only the second counts.
  for (const int lower : {0, 1}) {
    const kob_blink_detection_parameters for_blink = {blink_score - lower};
    const kob_smile_detection_parameters for_smile = {smile_score + 1 - lower};
    ASSERT_EQ(kob_blink_detection_set_parameters(blink_.get(), &for_blink), kob_success);
    ASSERT_EQ(kob_smile_detection_set_parameters(smile_.get(), &for_smile), kob_success);
    EXPECT_EQ(blink(noise, eyes).left_blink, lower);
    EXPECT_EQ(smile(noise, eyes).is_smiling, lower);
  }
}

TEST_F(Expression, APreviewFaceSmilesFromItsFourthSmileInARow) {
  // Id 0 is judged frame by frame, with no run of smiles needed.
  EXPECT_EQ(preview(0, "s.s"), "+-+");
  // The fourth and fifth smiles count. The blank frame ends the run, and the three smiles after it
  // are too few. They are remembered, though: after frames of face 8 in between, one more smile
  // makes four for face 7.
  EXPECT_EQ(preview(7, "sssss.sss"), "---++----");
  EXPECT_EQ(preview(8, "s."), "--");
  EXPECT_EQ(preview(7, "s"), "+");
  ASSERT_EQ(kob_smile_detection_reset(smile_.get()), kob_success);
  // The reset forgets the run, so the count begins again from one.
  EXPECT_EQ(preview(7, "ssss"), "---+");
}

TEST_F(Expression, TheThirtyFirstPreviewFaceReplacesTheOneSeenLongestAgo) {
  // Fills all thirty places, each face one smile short of counting.
  for (int id = 1; id <= 30; ++id) preview(id, "sss");
  // Being seen makes face 1 the most recent, which leaves face 2 as the oldest when 31 arrives.
  // Face 3 has to be asked before face 2, because the return of 2 pushes out whichever face is
  // then the oldest.
  EXPECT_EQ(preview(1, "s"), "+");
  EXPECT_EQ(preview(31, "s"), "-");
  EXPECT_EQ(preview(3, "s"), "+");
  EXPECT_EQ(preview(2, "s"), "-");
}

// The distance between some of these points does not fit in 32 bits: from the lowest value to the
// highest it is 4294967295. Any arithmetic on them has to be wider, and reads far outside the
// image have to be handled.
TEST_F(Expression, SurvivesAnyPoints) {
  constexpr int32_t low = INT32_MIN, high = INT32_MAX;
  for (const picture& image :
       {picture::noise(1, 1, gray), picture::noise(34, 20, kob_image_format_yuy2)}) {
    for (const point_pair& eyes : {point_pair{{low, low}, {high, high}},
                                   {{high, 0}, {low, 0}},
                                   {{high - 9, high}, {high, high}},
                                   {{-9, 3}, {900'000, 5}}}) {
      EXPECT_FALSE(blink(image, eyes).right_blink);
      EXPECT_FALSE(smile(image, eyes).is_smiling);
    }
    // Two eyes in one spot leave no distance to scale by. The call only has to succeed; its
    // verdict is left open.
    smile(image, {{3, 3}, {3, 3}});
  }
}

// A slow, direct reckoning of the code. The grid is three by three blocks, and each of the eight
// outer ones sets its bit if its sum is greater than the middle one's. Equal sums leave the bit
// clear, so a flat patch gives 0.
int plain_code(const picture& patch, block_grid grid) {
  const auto block_sum = [&](kob_point direction) {
    int sum = 0;
    // One counter walks the whole block: in a block 2 wide and 3 high, i = 5 is column 1 of row 2.
    for (int i = 0; i < grid.block_width * grid.block_height; ++i) {
      sum += *patch.pixel(grid.x + (1 + direction.x) * grid.block_width + i % grid.block_width,
                          grid.y + (1 + direction.y) * grid.block_height + i / grid.block_width);
    }
    return sum;
  };
  int code = 0;
  for (int bit = 0; bit < 8; ++bit) code |= (block_sum(lbp_directions[bit]) > block_sum({})) << bit;
  return code;
}

// A warp of its own for each jitter, and block sums without an integral.
int32_t plain_sum(const point_pair& points, const patch_layout& layout, flip mirroring,
                  std::span<const weak_learner> model) {
  const auto [first, second] = layout.anchors;
  int32_t total = 0;
  for (const auto [x, y] : jitters) {
    picture patch(layout.width, layout.height, gray);
    kob_image_warp_by_2points(admiral().gray.get(), points.first, points.second, patch.get(),
                              {first.x + x, first.y + y}, {second.x + x, second.y + y});
    // Mirrors after the warp, so the jitter is applied in the unmirrored patch.
    if (mirroring == flip::horizontal) kob_image_hflip(patch.get());
    for (const weak_learner& learner : model) {
      total += learner.values[plain_code(patch, learner.grid)];
    }
  }
  // Divides once, after all jitters are summed. Five sums of 3 give 15 / 5 = 3, whereas dividing
  // each first would give 0.
  return total / 5;
}

TEST(Classifier, GivesTheSumsOfThePlainLoop) {
  const auto blink_model = as_learners(embedded::blink_model());
  const auto smile_model = as_learners(embedded::smile_model());
  // Pins the number of learners, since a model cut short would shorten both sums alike and go
  // unnoticed in the comparison.
  ASSERT_EQ(blink_model.size(), 1004u);
  ASSERT_EQ(smile_model.size(), 673u);
  for (const auto& [layout, mirroring, model] :
       {std::tuple{blink_detection_core::layout, flip::none, blink_model},
        {blink_detection_core::layout, flip::horizontal, blink_model},
        {smile_detection_core::layout, flip::none, smile_model}}) {
    // The second pair has a point left of the picture, so the two ways must also agree on pixels
    // outside it.
    for (const point_pair& points : {admiral().eyes, {{20, 30}, {-9, 11}}}) {
      jittered_patch patch;
      patch.cut(luma_plane(*admiral().gray), points, layout, mirroring);
      EXPECT_EQ(classify(patch, model), plain_sum(points, layout, mirroring, model));
    }
  }
}

}  // namespace
}  // namespace kob::face_features
