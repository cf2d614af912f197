// The kernels against the CPU engine and the true geometry, and the canvas.
#include <gtest/gtest.h>

#include "module/engines/panorama/cpu/projection.h"
#include "module/engines/panorama/gpu/pano_core.h"
#include "tests/support/measures.h"
#include "tests/support/runtime_double.h"
#include "tests/support/sweep.h"

namespace kob::panorama {
namespace {

using namespace test;

constexpr kob_image_format nv12 = kob_image_format_nv12;

// Every test gets its own double and context, and the ASSERT in SetUp keeps a test body from
// running on a context that did not open. The helpers return void because the ASSERT macros need
// it, so results leave through reference parameters; a failed ASSERT ends only the helper, not the
// test that called it.
class Kernels : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(gpu.open(), status::ok); }

  void upload(const picture& frame, surface_pair& pair) {
    ASSERT_EQ(pair.create(*gpu.device(), size_of(*frame), nv12), status::ok);
    pano_image_copy(pano_image_wrap(*frame), pano_image_wrap(*pair.image));
  }

  void project(const picture& frame, surface_pair& projected) {
    gpu_resampler resampler(gpu);
    surface_pair input;
    upload(frame, input);
    ASSERT_EQ(projected.create(*gpu.device(), size_of(*frame), nv12), status::ok);
    ASSERT_EQ(resampler.init(size_of(*frame)), QD_SUCCESS);
    ASSERT_EQ(resampler.run_projection(projected, input.surface), QD_SUCCESS);
  }

  // The projection has to come first, as the profiler reads the projected surface. The profile's
  // memory is sized by the frame's width before its device buffer is created. The caller must
  // already have initialised the aligner for this frame size.
  void profile(const picture& frame, const profile_aligner& aligner, profiled_frame& made) {
    project(frame, made.projected);
    ASSERT_TRUE(made.column_profile.allocate(frame->width));
    ASSERT_EQ(made.column_profile.create_buffer(*gpu.device()), QD_SUCCESS);
    ASSERT_EQ(aligner.run_horizontal_profiler(made), QD_SUCCESS);
  }

  // The double is declared before the context so that it is in place when the context opens and
  // outlives it on destruction.
  runtime_double runtime;
  gpu_context gpu;
};

TEST_F(Kernels, RotationAndHalfSizeEqualTheCpuByteForByte) {
  for (const auto [width, height] : {frame_size{32, 16}, {70, 34}, {1920, 1080}}) {
    const picture frame = picture::noise(width, height, nv12, 5);
    // The resampler is set up for the turned size, height before width, because the half-size step
    // below reads the turned frame.
    gpu_resampler resampler(gpu);
    ASSERT_EQ(resampler.init({height, width}), QD_SUCCESS);

    device_image turned;
    ASSERT_EQ(turned.allocate(*gpu.device(), {height, width}, nv12), status::ok);
    ASSERT_EQ(resampler.run_rotation_cw90(turned, pano_image_wrap(*frame)), status::ok);
    const picture cpu_turned(height, width, nv12);
    pano_image_rotate90(pano_image_wrap(*cpu_turned), pano_image_wrap(*frame));
    EXPECT_EQ(checksum(*turned), checksum(*cpu_turned)) << width;

    // Both halves are taken from turned frames, so this comparison means something only once the
    // rotations agree. A 70 x 34 frame turns to 34 x 70 and halves to 17 x 35, which covers odd
    // results.
    const picture cpu_half(height / 2, width / 2, kob_image_format_gray);
    pano_image_half_size(luma_plane(*cpu_half), luma_plane(*cpu_turned));
    surface_pair half;
    ASSERT_EQ(half.create(*gpu.device(), size_of(*cpu_half), kob_image_format_gray), status::ok);
    ASSERT_EQ(resampler.resize_half_gray(half, turned), QD_SUCCESS);
    EXPECT_EQ(checksum(*half.image), checksum(*cpu_half)) << width;
  }
}

TEST_F(Kernels, ProjectionAgreesWithTheCpuInLumaAndChroma) {
  const picture frame = picture::photo("astronaut").converted(nv12);
  surface_pair projected;
  project(frame, projected);
  // The copy only provides a target of the right size and format; the projection reads `frame` and
  // writes here.
  const picture expected = frame;
  panorama_projection_tables projection;
  ASSERT_TRUE(projection.build(size_of(*frame)));
  projection.project(pano_image_wrap(*frame), pano_image_wrap(*expected));
  // A mean difference of up to 1.5 levels is allowed, where the rotation and half-size kernels
  // must match exactly.
  EXPECT_LT(mean_difference(luma_plane(*projected.image), luma_plane(*expected)), 1.5);
  EXPECT_LT(mean_difference(chroma_plane(*projected.image), chroma_plane(*expected)), 1.5);
}

TEST_F(Kernels, OffsetsAreFoundDespiteNoiseAndAChangeOfExposure) {
  const scene world = scene::of_photos();
  const camera lens = {.width = 640, .height = 360, .noise = 8};
  profile_aligner aligner(gpu);
  ASSERT_EQ(aligner.init({lens.width, lens.height}), QD_SUCCESS);
  // One profiled first frame serves all three alignments, so aligning must leave `previous` fit
  // for use again.
  const shot first;
  profiled_frame previous;
  profile(world.view(lens, first), aligner, previous);

  for (const shot second :
       {shot{0.125, 0.035, 0, 0.9}, {0.25, 0, 0, 1.1}, {0.41, -0.035, 0, 0.9}}) {
    profiled_frame current;
    profile(world.view(lens, second), aligner, current);
    kob_point offset;
    ASSERT_EQ(aligner.align(previous, current, offset), status::ok);
    const true_offset truth(lens, first, second);
    EXPECT_NEAR(offset.x, truth.x, 2);
    EXPECT_NEAR(offset.y, truth.y, 2);
  }
}

// The turn after which the second frame lies `offset` columns on, by bisection.
double turn_for(const camera& lens, double offset) {
  // The search needs an offset that grows with the turn between 0 and 1. `low` moves only to turns
  // whose offset falls short of the target, and `high` only to turns that reach it.
  double low = 0, high = 1;
  // Forty halvings shrink the interval to 2^-40, far finer than a column.
  for (int k = 0; k < 40; ++k) {
    const double turn = (low + high) / 2;
    (true_offset(lens, {}, {turn}).x < offset ? low : high) = turn;
  }
  return low;
}

// The candidates are 96 to 351 columns on. A frame just beyond them makes the cheapest candidate
// the one at the end, where a frame just inside is found where it lies. One further on matches
// none of them.
TEST_F(Kernels, AFrameIsFoundOnlyWithinTheCandidates) {
  const scene world = scene::of_photos();
  const camera lens = {.width = 640, .height = 360, .noise = 2};
  profile_aligner aligner(gpu);
  ASSERT_EQ(aligner.init({lens.width, lens.height}), QD_SUCCESS);
  profiled_frame previous;
  profile(world.view(lens, {}), aligner, previous);

  // The near cases lie three columns to either side of 96 and 351. That is more than the two
  // columns of error allowed below, so an estimate within tolerance cannot land on the other side
  // of the limit.
  const struct {
    double offset;
    pano_status outcome;
  } cases[] = {{93, status::unmatched},
               {99, status::ok},
               {348, status::ok},
               {354, status::unmatched},
               {420, status::unmatched}};
  for (const auto& each : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << each.offset);
    profiled_frame current;
    profile(world.view(lens, {turn_for(lens, each.offset)}), aligner, current);
    kob_point offset;
    ASSERT_EQ(aligner.align(previous, current, offset), each.outcome);
    // The offset has no initial value and is read only after a match.
    if (each.outcome == status::ok) {
      EXPECT_NEAR(offset.x, each.offset, 2);
    }
  }
}

// The first range holds 352 - 96 = 256 offsets, 96 to 351. The second is 512 wide and comes out as
// 511 offsets from 193 to 703. The third is 768 wide, so it is walked in steps of 2: 384
// candidates, the last at 288 + 2 * 383 = 1054.
TEST(Candidates, NeverNumberMoreThan512) {
  EXPECT_EQ(candidates_between(96, 352), (candidate_range{96, 1, 256}));
  EXPECT_EQ(candidates_between(192, 704), (candidate_range{193, 1, 511}));
  EXPECT_EQ(candidates_between(288, 1056), (candidate_range{288, 2, 384}));
}

// A plain frame of level 64, then one of 192 at each offset.
pano_status compose_plain_frames(frame_size size, const std::vector<kob_point>& offsets,
                                 owned_image& out) {
  picture frame(size.width, size.height, nv12);
  const picture half(size.width / 2, size.height / 2, kob_image_format_gray);
  growing_canvas canvas;
  std::ranges::fill(frame.bytes(), 64);
  EXPECT_EQ(canvas.allocate(size, nv12), status::ok);
  EXPECT_EQ(canvas.start(pano_image_wrap(*frame)), status::ok);
  // The same buffer is refilled once the canvas has started, so start() must have taken the first
  // frame's pixels by then.
  std::ranges::fill(frame.bytes(), 192);
  for (const kob_point offset : offsets) {
    // The same half-size picture serves as both luma arguments, so the two never differ. Blending
    // is expected to succeed even for frames past the canvas's end; only the crop's status goes
    // back to the caller.
    EXPECT_EQ(
        canvas.blend_frame(pano_image_wrap(*frame), offset, luma_plane(*half), luma_plane(*half)),
        status::ok);
  }
  return canvas.crop_into(out);
}

TEST(GrowingCanvas, RampsAcrossTheSeamAndKeepsTheCommonRows) {
  owned_image out;
  ASSERT_EQ(compose_plain_frames({640, 480}, {{300, 3}, {301, -5}, {300, 1}}, out), status::ok);
  // The frames reach 640 + 300 + 301 + 300 = 1541 columns, made even as 1540. Their tops lie at 0,
  // 3, -2 and -1, so the common rows run from 3 to 478: 475, made even as 474.
  EXPECT_EQ(size_of(*out), (frame_size{1540, 474}));
  EXPECT_EQ(count_black_pixels(*out), 0);

  // The seam keeps as far left as its margin allows: column 16 of the second frame.
  const uint8_t* row = luma_plane(*out).row(473) + 300;
  // row[0] is the first column of the second frame, in the last row kept. The ramp spans 32
  // columns, 16 on each side of the seam: 66 to 126 over the first half, 126 again, then up to
  // 186. Outside it the plain levels 64 and 192 stand untouched.
  EXPECT_EQ((std::vector<int>{row[-1], row[0], row[15], row[16], row[31], row[32]}),
            (std::vector{64, 66, 126, 126, 186, 192}));
}

TEST(GrowingCanvas, EndsAfterFourAndAHalfFramesAndNeedsCommonRows) {
  owned_image out;
  // Nine steps of 9001 would reach column 97393, but the canvas ends at 73728. The last frame
  // starts at 81009, wholly beyond that end.
  ASSERT_EQ(compose_plain_frames({16384, 16}, std::vector(9, kob_point{9001, 0}), out), status::ok);
  EXPECT_EQ(out->width, 16384 * 9 / 2);
  EXPECT_EQ(count_black_pixels(*out), 0);
  // Here the width suffices, as 64 + 9 * 20 = 244 is below 288. But the ninth frame lies 18 rows
  // up, its full height, so no row is common to all frames and the crop is refused.
  EXPECT_EQ(compose_plain_frames({64, 18}, std::vector(9, kob_point{20, -2}), out),
            status::not_supported);
}

}  // namespace
}  // namespace kob::panorama
