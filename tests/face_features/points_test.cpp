// Eye and mouth detection.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "core/trigonometry.h"
#include "image/lbp.h"
#include "image/warp.h"
#include "kob/kob.h"
#include "module/engines/face_features/points/face_feature_detector.h"
#include "module/engines/face_features/points/face_region.h"
#include "tests/support/handle.h"
#include "tests/support/log_capture.h"
#include "tests/support/portraits.h"

namespace kob::face_features {
namespace {

using test::admiral;
using test::astronaut;
using test::picture;
using test::portrait;

constexpr kob_image_format gray = kob_image_format_gray;

struct findings {
  kob_eye_detection_result eyes;
  kob_mouth_detection_result mouth;

  std::array<int32_t, 8> numbers() const { return std::bit_cast<std::array<int32_t, 8>>(*this); }
};

class Points : public testing::Test {
 protected:
  findings find(const picture& image, const kob_rect& face, int32_t rip_angle = 0) {
    findings f{};
    EXPECT_EQ(kob_eye_detection_run(eye_.get(), image.get(), &face, rip_angle, &f.eyes),
              kob_success);
    EXPECT_EQ(kob_mouth_detection_run(mouth_.get(), image.get(), &face, rip_angle, &f.mouth),
              kob_success);
    return f;
  }

  void expect_found(const portrait& truth, int32_t rip_angle) {
    const auto [eyes, mouth] = find(truth.gray, truth.box, rip_angle);
    const auto error = [&](kob_point found, kob_point right) {
      return std::hypot(found.x - right.x, found.y - right.y) /
             kob_point_dist(&truth.eyes.first, &truth.eyes.second);
    };
    EXPECT_LT(error(eyes.left_eye, truth.eyes.first), 0.10);
    EXPECT_LT(error(eyes.right_eye, truth.eyes.second), 0.10);
    EXPECT_LT(error(mouth.mouth, truth.mouth), 0.15);
    EXPECT_GT(eyes.confidence, 440);
    EXPECT_GT(mouth.confidence, 0);
  }

 private:
  test::handle<kob_eye_detection> eye_ = KOB_HANDLE(eye_detection);
  test::handle<kob_mouth_detection> mouth_ = KOB_HANDLE(mouth_detection);
};

TEST_F(Points, AreFoundAtEveryQuarterTurn) {
  for (portrait face : {astronaut(), admiral()}) {
    for (const int angle : {0, 90, 180, -90}) {
      SCOPED_TRACE(testing::Message() << face.gray->size << " bytes, turned by " << angle);
      expect_found(face, angle);
      face.gray->rotation = reduce_degree(angle);
      expect_found(face, 0);
      face = face.turned();
    }
  }
}

TEST_F(Points, OfAnUpsideDownFacePassOnBothSidesOfTheSeam) {
  const portrait face = astronaut().turned().turned();
  for (const int rip_angle : {175, 180, -175, -180, 540}) expect_found(face, rip_angle);
}

TEST_F(Points, KeepTheirPinnedChecksum) {
  std::vector<findings> all;
  for (int i = 0; i < 40; ++i) {
    all.push_back(find(admiral().gray, {130 + 2 * i, 90 + i, 300 + 3 * i, 260 + 2 * i}, i - 20));
  }
  EXPECT_EQ(
      test::checksum({reinterpret_cast<const uint8_t*>(all.data()), all.size() * sizeof(findings)}),
      3003842566u);
}

// A midpoint that is truncated lies half a pixel up and to the left whenever the corners are an odd
// distance apart.
TEST_F(Points, OfTheMouthAreTheMiddleOfItsCornersRoundedHalfUp) {
  const auto corners = face_feature_detector::create(mouth_corners());
  const picture& photo = admiral().gray;
  int odd_sums = 0;
  for (int i = 0; i < 12; ++i) {
    const kob_rect box = {130 + 3 * i, 90 + i, 300 + 2 * i, 260 + 3 * i};
    const located_points found = corners->run(luma_plane(*photo), turned_box(box, 0));
    const auto nearest_middle = [](int a, int b) {
      return static_cast<int>(std::floor((a + b) / 2. + 0.5));
    };
    EXPECT_EQ(find(photo, box).mouth.mouth,
              (kob_point{nearest_middle(found.left.x, found.right.x),
                         nearest_middle(found.left.y, found.right.y)}))
        << "box " << i;
    odd_sums += (found.left.x + found.right.x) % 2 + (found.left.y + found.right.y) % 2;
  }
  EXPECT_GT(odd_sums, 4);
}

TEST_F(Points, DependOnTheLumaAlone) {
  const picture photo = astronaut().gray.cropped({150, 40, 280, 200});  // the face meets the border
  const kob_rect face = {27, 30, 125, 128};
  for (kob_image_format format = 0; format <= kob_image_format_nv21; ++format) {
    const picture image = photo.converted(format, /*padding=*/24);
    picture luma(photo->width, photo->height, gray);
    ASSERT_EQ(kob_image_sample_gray(luma.get(), image.get(), 1), kob_success);
    EXPECT_EQ(find(image, face).numbers(), find(luma, face).numbers()) << "format " << format;
  }
}

TEST_F(Points, OfABlankImageAreTheMiddleOfTheSearch) {
  const picture blank(400, 400, gray);
  EXPECT_EQ(find(blank, {100, 100, 300, 300}).numbers(),
            (std::array{154, 164, 243, 164, -9, 199, 277, -9}));
}

TEST_F(Points, ThatDoNotFitTheFaceAreMarked) {
  test::log_capture log;
  const picture blank(400, 400, gray);
  EXPECT_EQ(find(blank, {}, 27).numbers(), (std::array<int32_t, 8>{}));
  EXPECT_EQ(find(blank, {}, -28).numbers(), (std::array{0, 0, 0, 0, -1, 0, 0, 0}));
  EXPECT_EQ(find(blank, {-400, -400, 800, 800}).eyes.confidence, -1);
  EXPECT_EQ(
      log.take_others(),
      (test::lines{
          "Accuracy Drop:RIP_TOLERANCE(0.0000):rip(-28) l(0,0)r(0,0) @ kob_eye_detection_run()",
          "Accuracy Drop:FACE_WIDTH_RATIO(8.2759) l(125,115)r(270,115) @ "
          "kob_eye_detection_run()"}));
}

TEST_F(Points, SurviveAnyBox) {
  constexpr int32_t low = INT32_MIN, high = INT32_MAX;
  for (picture image : {picture::noise(1, 1, gray), picture::noise(33, 20, gray, 3)}) {
    image->rotation = high / 90 * 90;
    for (const kob_rect box : {kob_rect{5, 5, 5, 5},
                               {low, low, high, high},
                               {high, high, low, low},
                               {high - 9, high - 9, high, high},
                               {-90, 0, -10, 80}}) {
      for (const int32_t angle : {0, 45, low, high}) {
        EXPECT_LT(find(image, box, angle).eyes.confidence, 440);
      }
    }
  }
}

TEST(WorkingRegion, IsTheBoxLoweredWidenedAndKeptInside) {
  const point_pair box = {{100, 100}, {300, 300}};
  EXPECT_EQ(working_region(box, 400, 400).first, (kob_point{78, 94}));
  EXPECT_EQ(working_region(box, 400, 400).second, (kob_point{322, 338}));
  EXPECT_EQ(working_region(box, 310, 400).second, (kob_point{309, 338}));
}

int plain_code(const picture& pixels, int size, int x, int y) {
  if (x < 7 || y < 7 || x >= pixels->width - 8 || y >= pixels->height - 8) return 0;
  const auto box_sum = [&](kob_point direction) {
    int sum = 0;
    for (int i = 0; i < size * size; ++i) {
      sum += *pixels.pixel(x + size * direction.x + i % size - size / 2,
                           y + size * direction.y + i / size - size / 2);
    }
    return sum;
  };
  int code = 0;
  for (int bit = 0; bit < 8; ++bit) code |= (box_sum(lbp_directions[bit]) > box_sum({})) << bit;
  return code;
}

TEST(WorkingImage, HoldsTheCodesOfThePlainLoop) {
  const plane<const uint8_t> luma = luma_plane(*astronaut().gray);
  const point_pair region = {{170, 60}, {280, 190}};
  for (const auto& [layout, width, height] :
       {std::tuple{eye_layout, 73, 53}, {mouth_corner_layout, 81, 40}}) {
    working_image image(prepare_geometry(layout));
    ASSERT_TRUE(image.allocate());
    image.load(luma, region);
    const picture pixels(width, height, gray);
    warp_by_2points_bilinear(luma, image.sampling(region), luma_plane(*pixels));
    for (int map = 0; map < working_image::map_count; ++map) {
      for (int i = 0; i < width * height; ++i) {
        const kob_point p = {i % width, i / width};
        ASSERT_EQ(image.window_at({})[image.code_offset(map, p)],
                  plain_code(pixels, std::min(2 * map + 1, 5), p.x, p.y));
      }
    }
  }
}

TEST(PointModels, HaveTheirStagesAndThresholds) {
  using stages = std::vector<std::pair<int32_t, int32_t>>;
  for (const auto& [points, expected] :
       {std::pair{eyes(), stages{{22, 406}, {98, 424}, {300, 440}}},
        {mouth_corners(), stages{{5, 311}, {10, 337}, {40, 437}, {100, 438}}}}) {
    size_t end = 0;
    for (const auto& [feature_count, threshold] : expected) {
      end += feature_count * 272 + sizeof(stage_trailer);
      ASSERT_LE(end, points.model.size());
      stage_trailer trailer;
      std::memcpy(&trailer, &points.model[end - sizeof(trailer)], sizeof(trailer));
      EXPECT_EQ(std::pair(trailer.feature_count, trailer.threshold),
                std::pair(feature_count, threshold));
    }
    EXPECT_EQ(end, points.model.size());
  }
}

// A stored stage that gives every window the same score.
struct constant_stage {
  explicit constant_stage(int32_t score) : weights{score, 1024 - score} { tables[0].fill(1); }

  std::array<feature_record, 2> records{};
  std::array<std::array<int8_t, lbp_code_count>, 2> tables{};
  std::array<int32_t, 2> weights;
  stage_trailer trailer = {2, 440};  // 351 in the second pass, 280 in the third
};

TEST(Confidence, LosesAQuarterWithEachPassThatFindsTooLittle) {
  constexpr int spare_hits = 20 * 22 - 10;
  for (const auto& [score, confidence] : {std::pair{441, 441 + spare_hits},
                                          {440, 330 + spare_hits},
                                          {351, 198 + spare_hits},
                                          {280, -9}}) {
    const constant_stage stage(score);
    const auto detector = face_feature_detector::create(
        {eye_layout, {reinterpret_cast<const uint8_t*>(&stage), sizeof(stage)}});
    EXPECT_EQ(detector->run(luma_plane(*admiral().gray), {{0, 0}, {99, 99}}).confidence,
              confidence);
  }
}

// A mean that rounds down moves every point half a pixel left and up.
TEST(HitGroups, LieAtTheirMeanRoundedToTheNearestPixel) {
  for (const auto& [hits, point] : {
           std::pair{std::vector<hit>{{{4, 7}}, {{5, 8}}}, kob_point{5, 8}},  // x.5
           {{{{4, 7}}, {{5, 7}}, {{5, 8}}}, kob_point{5, 7}},                 // x.67, y.33
           {{{{9, 3}}, {{10, 3}}, {{10, 4}}, {{10, 5}}, {{11, 5}}}, kob_point{10, 4}},  // x.0, y.0
           {{{{0, 0}}, {{0, 1}}, {{1, 0}}, {{1, 1}}, {{1, 2}}}, kob_point{1, 1}},       // x.6, y.8
           {{{{6, 6}}, {{7, 6}}, {{6, 7}}, {{6, 8}}, {{7, 8}}}, kob_point{6, 7}},       // x.4
       }) {
    std::vector<hit> copy = hits;
    EXPECT_EQ(group_hits(copy).point, point) << hits.size() << " hits from " << hits[0].point.x;
  }
}

TEST(HitGroups, AreJoinedByABridgeAndTheFirstOfEqualsWins) {
  std::vector<hit> hits = {{{0, 0}, 10}, {{2, 0}, 20}, {{7, 0}, 90},
                           {{8, 0}, 90}, {{9, 0}, 90}, {{1, 1}, 31}};
  const hit_group group = group_hits(hits);
  EXPECT_EQ(group.point, (kob_point{1, 0}));
  EXPECT_EQ(group.score, 20);
  EXPECT_EQ(group.size, 3);
}

}  // namespace
}  // namespace kob::face_features
