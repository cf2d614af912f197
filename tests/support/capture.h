// Short ways through the panorama interface, for the tests of both engines.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "tests/support/sweep.h"

namespace kob::test {

inline void begin_capture(kob_panorama* panorama, kob_panorama_direction direction,
                          int overlap_percent = 70) {
  const kob_panorama_parameters parameters = {overlap_percent, direction};
  ASSERT_EQ(kob_panorama_reset(panorama), kob_success);
  ASSERT_EQ(kob_panorama_set_parameters(panorama, &parameters), kob_success);
}

// Stitches the frames at their default offsets and runs, up to the first failure.
inline kob_err stitch_and_run(kob_panorama* panorama, const std::vector<picture>& frames,
                              kob_image& result) {
  for (const picture& frame : frames) {
    const kob_err outcome = kob_panorama_stitch_one_image(panorama, frame.get(), nullptr);
    if (outcome != kob_success) return outcome;
  }
  return kob_panorama_run(panorama, &result);
}

// A sweep at an even pace, with an overlap of about 70 %.
inline std::vector<picture> even_sweep(const camera& lens, int frame_count) {
  constexpr double step = 0.24;  // radians
  static const scene world = scene::of_photos();
  std::vector<picture> frames;
  for (int i = 0; i < frame_count; ++i) frames.push_back(world.view(lens, {.turn = i * step}));
  return frames;
}

// Films four frames in each direction on one handle, and holds the results against the scene.
inline void expect_true_panoramas(kob_panorama* panorama) {
  const scene world = scene::of_photos();
  const camera cameras[] = {{320, 200, PANO_DIR_RIGHT, kob_image_format_nv12, 0, 3},
                            {320, 200, PANO_DIR_LEFT, kob_image_format_nv21, 13, 3},
                            {200, 320, PANO_DIR_DOWN, kob_image_format_nv21, 0, 3},
                            {200, 320, PANO_DIR_UP, kob_image_format_nv12, 24, 3}};
  for (const camera& lens : cameras) {
    SCOPED_TRACE(testing::Message() << "direction " << lens.direction);
    ASSERT_EQ(kob_panorama_reset(panorama), kob_success);
    const std::vector<shot> shots = film(panorama, world, lens, 4);
    kob_image result;
    ASSERT_EQ(kob_panorama_run(panorama, &result), kob_success);

    EXPECT_EQ(result.format, lens.format);
    EXPECT_EQ(result.rotation, lens.is_vertical() ? 90 : 0);
    EXPECT_NEAR(result.width, lens.length() + shots.back().turn * lens.radius(), 24);
    EXPECT_EQ(count_black_pixels(result), 0);
    const tile_count tiles = match_tiles(result, world, lens, shots);
    EXPECT_GE(tiles.textured, 12);
    EXPECT_GE(tiles.share(), 0.93);
  }
}

// Slow sweeps, previews that are not a whole share of the frames, and a refused frame: each step
// lies where the overlap asks, and the panorama shows the scene.
inline void expect_steps_as_asked(kob_panorama* panorama) {
  constexpr double detection_tolerance = 0.02;  // of a frame, by which detection may be early
  constexpr double step_tolerance = 0.1;        // of the step
  const scene world = scene::of_photos();
  const int least = panorama->min_overlap_percent;
  const int usual = panorama->default_overlap_percent;
  const struct {
    camera lens;
    double pace;  // degrees per preview
    int overlap_percent;
    int spoiled_due = 0;
  } sweeps[] = {{{320, 240, PANO_DIR_RIGHT, kob_image_format_nv12, 0, 3}, 0.25, least},
                {{160, 120, PANO_DIR_LEFT, kob_image_format_nv12, 0, 3}, 0.25, usual},
                {{180, 240, PANO_DIR_DOWN, kob_image_format_nv21, 0, 3}, 0.25, least},
                {{320, 240, PANO_DIR_RIGHT, kob_image_format_nv12, 0, 3}, 0.5, usual, 2}};
  for (const auto& [lens, pace, overlap_percent, spoiled_due] : sweeps) {
    SCOPED_TRACE(testing::Message() << lens.width << "x" << lens.height << ", direction "
                                    << lens.direction << ", pace " << pace);
    begin_capture(panorama, lens.direction, overlap_percent);
    const footage taken =
        film_until_refused(panorama, world, lens, 3, pace, lens.width, spoiled_due);
    EXPECT_EQ(taken.refusal, kob_success);
    ASSERT_EQ(taken.shots.size(), 3u);
    const double step = (1 - overlap_percent / 100.0 - detection_tolerance) * lens.length();
    const double asked = std::atan(step / lens.focal_length());  // radians
    for (size_t i = 1; i < taken.shots.size(); ++i) {
      EXPECT_NEAR(taken.shots[i].turn - taken.shots[i - 1].turn, asked, step_tolerance * asked);
    }
    kob_image result;
    ASSERT_EQ(kob_panorama_run(panorama, &result), kob_success);
    EXPECT_GE(match_tiles(result, world, lens, taken.shots).share(), 0.93);
  }
}

// A frame that was refused is due again as the same number, so a capture with a refusal still
// fills every slot: the numbers run up to one short of the slots, the refused one twice. The first
// number and the last are refused in turn: a last number lost to a refusal would leave the capture
// a frame short.
inline void expect_refused_frame_due_again(kob_panorama* panorama) {
  const scene world = scene::of_photos();
  const camera lens = {160, 120, PANO_DIR_RIGHT, kob_image_format_nv12, 0, 3};
  const int slots = panorama->max_num_images;
  for (const int refused : {1, slots - 1}) {
    SCOPED_TRACE(testing::Message() << "refused as number " << refused);
    begin_capture(panorama, lens.direction);
    const footage taken =
        film_until_refused(panorama, world, lens, slots, 0.5, lens.width, refused);
    std::vector<int32_t> numbers(slots - 1);
    std::iota(numbers.begin(), numbers.end(), 1);
    numbers.insert(numbers.begin() + refused, refused);
    EXPECT_EQ(taken.due_numbers, numbers);
    EXPECT_EQ(std::ssize(taken.shots), slots);
  }
}

// Stitches the frames, each followed by strangers that are refused with `refusal`, and expects the
// panorama of the frames alone: the capture goes on as if the strangers had never come. The frames
// are stitched with rows that grow by `padding_step` bytes each time.
inline void expect_strangers_refused(kob_panorama* panorama, kob_panorama_direction direction,
                                     const std::vector<picture>& frames,
                                     const std::vector<picture>& strangers, kob_err refusal,
                                     int padding_step = 0) {
  kob_image result;
  begin_capture(panorama, direction);
  ASSERT_EQ(stitch_and_run(panorama, frames, result), kob_success);
  const uint32_t undisturbed = checksum(result);

  begin_capture(panorama, direction);
  int padding = 0;
  for (const picture& frame : frames) {
    const picture padded(*frame, padding += padding_step);
    ASSERT_EQ(kob_panorama_stitch_one_image(panorama, padded.get(), nullptr), kob_success);
    for (const picture& stranger : strangers) {
      EXPECT_EQ(kob_panorama_stitch_one_image(panorama, stranger.get(), nullptr), refusal);
    }
  }
  ASSERT_EQ(kob_panorama_run(panorama, &result), kob_success);
  EXPECT_EQ(checksum(result), undisturbed);
}

// A frame of another size or format is refused, and one of another stride is as good as any.
inline void expect_only_matching_frames_taken(kob_panorama* panorama) {
  const std::vector<picture> strangers = {{158, 120, kob_image_format_nv12},
                                          {160, 240, kob_image_format_nv12},
                                          {160, 120, kob_image_format_nv21}};
  expect_strangers_refused(panorama, PANO_DIR_RIGHT, even_sweep({160, 120}, 3), strangers,
                           kob_err_invalid_argument, 7);
}

// Frames of one colour, in awkward sizes, give that colour and nothing else.
inline void expect_plain_frames_stay_plain(kob_panorama* panorama) {
  constexpr uint8_t level = 77;
  for (const auto [width, height] : {kob_point{32, 32}, {33, 35}, {70, 34}, {127, 63}, {40, 300}}) {
    picture frame(width, height, kob_image_format_nv12, 1);
    std::ranges::fill(frame.bytes(), level);
    for (int direction = PANO_DIR_RIGHT; direction <= PANO_DIR_UP; ++direction) {
      SCOPED_TRACE(testing::Message() << width << "x" << height << ", direction " << direction);
      begin_capture(panorama, direction);
      kob_image result;
      ASSERT_EQ(stitch_and_run(panorama, {frame, frame, frame}, result), kob_success);
      const std::span pixels(result.data, result.stride * result.height * 3 / 2);
      EXPECT_FALSE(pixels.empty());
      EXPECT_EQ(std::ranges::count(pixels, level), std::ssize(pixels));
    }
  }
}

// A frame that matches the last one nowhere is refused, before the second frame and later, and
// the capture goes on as if it had never come.
inline void expect_unmatched_refused(kob_panorama* panorama, const camera& lens,
                                     const std::vector<picture>& strangers) {
  expect_strangers_refused(panorama, lens.direction, even_sweep(lens, 3), strangers,
                           kob_err_out_of_bound);
}

inline void expect_lone_frame_unturned(kob_panorama* panorama) {
  const picture frame = picture::noise(64, 48, kob_image_format_nv21, 5);
  begin_capture(panorama, PANO_DIR_DOWN);
  kob_image result;
  ASSERT_EQ(stitch_and_run(panorama, {frame}, result), kob_success);
  EXPECT_EQ(result.width, 64);
  EXPECT_EQ(result.rotation, 0);
  EXPECT_EQ(checksum(result), checksum(*frame));
}

}  // namespace kob::test
