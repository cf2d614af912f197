/*
 * Tests the two layers of following a face: a matcher that finds a block of pixels again in the
 * next picture, and a tracked face that smooths the matcher's answers and picks the poses for
 * searching anew. The pictures are painted from formulas, so the exact shift is known.
 */
#include <gtest/gtest.h>

#include "module/engines/face_detection/face_tracker.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture.h"

namespace kob::face_detection {
namespace {

using test::picture;

constexpr kob_rect region = {32, 32, 64, 64};
// Leaves 16 pixels on each side of the region, the farthest that a shift can be followed.
constexpr kob_rect around_region = {16, 16, 80, 80};

picture painted(auto value_at) {
  picture gray(96, 96, kob_image_format_gray);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) *gray.pixel(x, y) = saturate_to_byte(value_at(x, y));
  }
  return gray;
}

// A bright hill on black, whose top is off the region's middle by so much.
picture hill(int dx, int dy, int steepness = 1) {
  // Positive within about 11 pixels of the top, since 11 * 11 exceeds 120, so the hill fits in the
  // region. A steepness of 255 turns each positive value into white and leaves the rest black.
  return painted([=](int x, int y) {
    return steepness * (120 - (x - 48 - dx) * (x - 48 - dx) - (y - 48 - dy) * (y - 48 - dy));
  });
}

// Where the region of one picture is found in the next.
std::optional<kob_rect> followed(const picture& first, const picture& next,
                                 const kob_rect& roi = around_region) {
  block_matcher matcher;
  matcher.update_block_template(luma_plane(*first), region);
  kob_rect found{};
  matcher.match(luma_plane(*next), roi, found);
  if (!matcher.is_lost()) return found;
  // A lost match must not write to the output.
  EXPECT_EQ(found, kob_rect{});
  return std::nullopt;
}

TEST(BlockMatcher, FollowsAShiftInAnyDirection) {
  for (const auto [dx, dy] : {kob_point{0, 0}, {2, 0}, {-10, 4}, {6, -12}, {8, 8}, {-2, -6}}) {
    EXPECT_EQ(followed(hill(0, 0), hill(dx, dy)), (kob_rect{32 + dx, 32 + dy, 64 + dx, 64 + dy}));
  }
}

TEST(BlockMatcher, FollowsATemplateOfBlackAndWhite) {
  EXPECT_EQ(followed(hill(0, 0, 255), hill(4, 0, 255)), (kob_rect{36, 32, 68, 64}));
}

TEST(BlockMatcher, IsLostWithoutAGoodMatch) {
  const picture flat = painted([](int, int) { return 90; });
  EXPECT_FALSE(followed(hill(0, 0), flat));
  // A flat template fits everywhere equally well, so even an identical picture counts as lost.
  EXPECT_FALSE(followed(flat, flat));
  // This search area is 28 wide, too narrow for the 32 wide template.
  EXPECT_FALSE(followed(hill(0, 0), hill(0, 0), {34, 16, 62, 80}));

  test::log_capture log;
  kob_rect found{};
  block_matcher().match(luma_plane(*flat), around_region, found);
  EXPECT_EQ(log.take_errors(),
            test::lines{test::exception_line(kob_err_invalid_status, "", "block_matcher::match")});
}

// An angle between two steps takes the step on either side, and one exactly on a step takes that
// step and both neighbours: a rip of 15 gives 0 and 30, one of 180 gives 150, 180 and 210. The rop
// steps end at -90 and 90, so those have a single neighbour.
TEST(TrackedFace, IsSearchedForWithThePosesOnEitherSideOfItsOwn) {
  const struct {
    fd_job pose;
    std::vector<fd_job> jobs;
  } cases[] = {
      {{45, 15}, {{0, 0}, {0, 30}, {90, 0}, {90, 30}}},
      {{-90, -58}, {{-90, -60}, {-90, -30}, {0, -60}, {0, -30}}},
      {{90, 180}, {{0, 150}, {0, 180}, {0, 210}, {90, 150}, {90, 180}, {90, 210}}},
      {{0, 1}, {{-90, 0}, {-90, 30}, {0, 0}, {0, 30}, {90, 0}, {90, 30}}},
  };
  for (const auto& [pose, jobs] : cases) {
    const face_tracker::tracked_face face(*hill(0, 0), {region, pose.rop_angle, pose.rip_angle}, 0);
    EXPECT_TRUE(std::ranges::equal(face.build_redetect_jobs(FD_ENTIRE_ROP_RIP_FLAGS), jobs))
        << pose.rop_angle << ", " << pose.rip_angle;
  }
}

TEST(TrackedFace, IsLostOutsideTheFrame) {
  face_detector detector;
  ASSERT_EQ(detector.construct(1, 0.1f, 32), kob_success);
  const picture frame = hill(0, 0);
  face_tracker::tracked_face face(*frame, {{200, 0, 240, 40}}, 0);
  // Losing the face is an ordinary outcome, so the call itself still succeeds.
  EXPECT_EQ(face.redetect(*frame, detector, 1), kob_success);
  EXPECT_TRUE(face.is_lost());
}

TEST(TrackedFace, SmoothsAJumpAndThenCatchesUp) {
  face_tracker::tracked_face face(*hill(0, 0), {region}, 0);
  const picture moved = hill(10, 0);
  // The hill jumps by 10, to a left edge of 42. One step goes only part of the way, and the size
  // must not change as the box catches up.
  face.track(*moved);
  EXPECT_GT(face.face().rect.left, 32);
  EXPECT_LT(face.face().rect.left, 40);
  for (int frame = 0; frame < 20; ++frame) face.track(*moved);
  EXPECT_NEAR(face.face().rect.left, 42, 1);
  EXPECT_EQ(rect_width(face.face().rect), 32);
}

}  // namespace
}  // namespace kob::face_detection
