/*
 * Checks the steps from eye positions to a face region, from a region to landmarks, and from
 * landmarks to a head pose and a track. Still pictures go through landmarks_of with a new detector
 * per call, while the video test keeps one detector so that its tracks carry over between frames.
 * Sampling and pose are compared with arithmetic written out in the tests, the landmark search
 * with known eye positions in two photos.
 */
#include <gtest/gtest.h>

#include "module/engines/face_recognition/landmarks/landmark_detector.h"
#include "module/engines/face_recognition/sampling.h"
#include "tests/support/log_capture.h"
#include "tests/support/portraits.h"

namespace kob::face_recognition {
namespace {

using namespace test;

// A detector made for each call remembers nothing from the one before. An empty optional means
// that the face was refused.
std::optional<face_shape> landmarks_of(const picture& gray, const face_region& face) {
  return std::make_unique<face_landmark_detector>()->SartoFacelandmarkDetector_ProcessImage(
      luma_plane(*gray), face);
}

// With level eyes 60 apart, centred on (130, 100), the box reaches 72 to each side, 42 up and 108
// down: {58, 58, 202, 208}. Near the corner of a 640 by 480 picture the same box is cut to the
// last column and row, 639 and 479. Eyes that coincide give an empty region.
TEST(FaceRegion, FollowsFromTheEyes) {
  const struct {
    kob_point left_eye, right_eye;
    face_region region;
  } cases[] = {
      {{100, 100}, {160, 100}, {{58, 58, 202, 208}, 0}},
      {{100, 100}, {160, 110}, {{42, 51, 209, 225}, 9}},
      {{100, 100}, {160, 90}, {{51, 41, 218, 215}, -9}},
      {{570, 420}, {630, 420}, {{528, 378, 639, 479}, 0}},
      {{100, 100}, {100, 100}, {}},
  };
  for (const auto& c : cases) {
    const face_region region = region_from_eyes(c.left_eye, c.right_eye, 640, 480);
    EXPECT_EQ(region.rect, c.region.rect);
    EXPECT_EQ(region.angle, c.region.angle);
  }
}

TEST(Landmarks, FindTheEyesThroughBothCrops) {
  for (const portrait& face : {astronaut(), admiral()}) {
    // The tolerance grows with the face: eyes 44 pixels apart allow an error of about 3 pixels.
    const float tolerance = 0.07f * length(to_point(face.eyes.second) - to_point(face.eyes.first));
    const kob_rect from_eyes = region_from_eyes(face.eyes.first, face.eyes.second, 512, 512).rect;
    // The search has to recover from a start angle that is wrong by 14 degrees or, as 350 means
    // -10, by 10 the other way.
    for (const face_region start :
         {face_region{face.box, 0}, {face.box, 14}, {face.box, 350}, {from_eyes, 0}}) {
      const face_shape shape = landmarks_of(face.gray, start).value();
      EXPECT_LT(length(eye_centre(shape, eye::left) - to_point(face.eyes.first)), tolerance);
      EXPECT_LT(length(eye_centre(shape, eye::right) - to_point(face.eyes.second)), tolerance);
    }
  }
}

// A side of 30 is the smallest accepted here, and 29 is refused without a log line. The two lines
// come from the box that is twice as wide as high.
TEST(Landmarks, SkipFacesThatAreTooSmallOrTooWide) {
  log_capture log;
  EXPECT_TRUE(landmarks_of(astronaut().gray, {{200, 100, 230, 130}, 0}));
  EXPECT_FALSE(landmarks_of(astronaut().gray, {{200, 100, 229, 130}, 0}));
  EXPECT_FALSE(landmarks_of(astronaut().gray, {{150, 100, 350, 200}, 0}));
  EXPECT_EQ(log.take_others(), (lines{"err, rows2 : 283 @ fld_crop_resize_image_whole()",
                                      "err, cols2 : 564 @ fld_crop_resize_image_whole()"}));
}

// The source is a block of exactly its size, so a sanitizer would see a row too many.
TEST(Landmarks, UprightSamplingRepeatsTheLastRowAndColumn) {
  const picture source = picture::noise(21, 19, kob_image_format_gray);
  const picture result(32, 32, kob_image_format_gray);
  // The step is in 256ths of a pixel. Column 2 of the result lies at 340, so it reads from source
  // column 2 + 1 with a fraction of 84. From x = 28 on, the right neighbour would be column 21,
  // which the clamp turns back into 20.
  constexpr int step = 170;
  sample_upright(luma_plane(*source), {2, 1}, step, luma_plane(*result), {0, 0, 32, 32});
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      int sum = 0;
      for (const auto& [right, down] : {kob_point{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        // The two weights add up to 255, not 256, so with the shift by 16 a flat area of 255 comes
        // out as 253. The expected value has to copy this loss to match exactly.
        const auto weight = [](int i, bool next) {
          return next ? i * step % 256 : 255 - i * step % 256;
        };
        sum += weight(x, right) * weight(y, down) *
               *source.pixel(std::min(2 + x * step / 256 + right, 20),
                             std::min(1 + y * step / 256 + down, 18));
      }
      ASSERT_EQ(*result.pixel(x, y), sum >> 16) << x << ", " << y;
    }
  }
}

// Turns the model by yaw and then by pitch, moves it 1 to the right and 15 away, and projects it
// with a focal length of 1526 about the picture's centre. The estimate must return these numbers.
TEST(HeadPose, RecoversTheRotationOfTheModel) {
  for (const auto& [pitch, yaw] : {point{0, 0}, {0.3f, 0}, {0, -0.3f}, {-0.2f, 0.25f}}) {
    face_shape shape;
    for (int i = 0; i < landmark_count; ++i) {
      const auto [x, y, z] = built_in_face_model_3d()[model_point_of[i]];
      const float turned_z = z * std::cos(yaw) - x * std::sin(yaw);
      const point seen = {x * std::cos(yaw) + z * std::sin(yaw) + 1,
                          y * std::cos(pitch) - turned_z * std::sin(pitch)};
      shape[i] =
          point{320, 240} + seen * (1526 / (15 + turned_z * std::cos(pitch) + y * std::sin(pitch)));
    }
    const head_pose pose = fld_estimate_head_pose(shape, 640, 480);
    EXPECT_NEAR(pose.rx, pitch, 0.05);
    EXPECT_NEAR(pose.ry, yaw, 0.05);
    EXPECT_NEAR(pose.tz, 15, 1);
    // The model's origin lands near x = 422, so a shift by -700 puts the face off the left edge,
    // where a tz of 0 reports no pose.
    EXPECT_EQ(fld_estimate_head_pose(fld_translate_shape(shape, {-700, 0}), 640, 480).tz, 0);
  }
}

// Each case follows one good frame. An angle of 350 counts as 10 degrees away from 0 and keeps the
// track, while 46 breaks it. The last call repeats the refused input and must succeed, because a
// break leaves the track ready to start anew.
TEST(LandmarkTrack, BreaksOnAJumpAndStartsAgain) {
  const face_shape mean = built_in_landmark_model().mean_shape;
  const kob_rect rect = {100, 100, 200, 200};
  const face_shape shape = fld_place_mean_shape({120, 120, 180, 180}, mean);
  const struct {
    face_shape shape;
    face_region face;
    std::string line;
  } cases[] = {
      {fld_rotate_shape(shape, -8), {rect, 350}, ""},
      {shape, {{300, 100, 400, 200}, 0}, "FLD tracking validator, intersection_ratio :   0.0000 @"},
      {shape, {rect, 46}, "FLD tracking validator, rip diff : 46 @"},
      {fld_translate_shape(shape, {30, 0}), {rect, 0}, "sd : "},
  };
  for (const auto& c : cases) {
    log_capture log;
    landmark_track track;
    ASSERT_TRUE(track.follow(shape, {rect, 0}, mean));
    EXPECT_EQ(track.follow(c.shape, c.face, mean), c.line.empty());
    if (!c.line.empty()) {
      EXPECT_TRUE(log.take_others().at(0).starts_with(c.line)) << c.line;
    }
    EXPECT_TRUE(track.follow(c.shape, c.face, mean));
  }
}

TEST(LandmarkTrack, StaysWithItsIdWhenFacesSwapPlaces) {
  picture both = admiral().gray;
  // The crop starts at (150, 40) and lands at (0, 400), which moves the astronaut's box {177, 70,
  // 273, 166} to {27, 430, 123, 526}.
  both.paste(astronaut().gray.cropped({150, 40, 300, 200}), 0, 400);
  const auto detector = std::make_unique<face_landmark_detector>();
  std::array<preview_face, 2> faces = {{{{admiral().box, 0}, 5}, {{{27, 430, 123, 526}, 0}, 9}}};
  const auto tracked = [&] {
    std::array<preview_landmarks, 2> results;
    detector->SartoFacelandmarkDetector_ProcessVideo(luma_plane(*both), faces, results);
    return std::ranges::count_if(results, [](const auto& result) { return result.pose.tz > 0; });
  };
  EXPECT_EQ(tracked(), 2);
  // Swapping whole entries changes just their order in the array, so each id keeps its place in
  // the picture. Swapping the ids alone makes both tracks jump to the other face, and both break
  // in that frame.
  std::swap(faces[0], faces[1]);
  EXPECT_EQ(tracked(), 2);
  std::swap(faces[0].tracking_id, faces[1].tracking_id);
  EXPECT_EQ(tracked(), 0);
}

}  // namespace
}  // namespace kob::face_recognition
