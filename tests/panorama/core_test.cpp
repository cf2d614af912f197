// The pixel work of the CPU engine, against plain loops and worked examples.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "image/sampling.h"
#include "module/engines/panorama/cpu/alignment.h"
#include "module/engines/panorama/cpu/alignment_kernels.h"
#include "module/engines/panorama/cpu/blenders.h"
#include "module/engines/panorama/cpu/projection.h"
#include "module/engines/panorama/frame_detector.h"
#include "module/engines/panorama/global_motion.h"
#include "module/engines/panorama/global_motion_kernels.h"
#include "module/engines/panorama/pano_image.h"
#include "module/engines/panorama/seam.h"
#include "tests/support/picture.h"
#include "tests/support/sweep.h"

namespace kob::panorama {
namespace {

using test::picture;

std::vector<int> circle_heights(int radius, int count) {
  std::vector<int> heights;
  for (int i = 0, y = radius; i < count; ++i) {
    if (2 * (i * i + y * y - radius * radius) + 1 - 2 * y > 0) --y;
    heights.push_back(y);
  }
  return heights;
}

picture plain_projection(const pano_image& src, frame_size size) {
  const std::vector<int> heights = circle_heights(cylinder_radius(size.width), size.width / 2);
  const auto from_centre = [](int at, int extent) {
    return std::max(at, extent - 1 - at) - extent / 2;
  };
  const auto source = [&](int at, int extent, int height) {  // Q4
    const int reach =
        std::min(16 * focal_length(size.width) * from_centre(at, extent) / height, 8 * extent - 16);
    return at < extent / 2 ? 8 * extent - 16 - reach : 8 * extent + reach;
  };
  picture dst(size.width, size.height, kob_image_format_gray);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const int height = heights[from_centre(x, size.width)];
      const kob_point at = {source(x, size.width, height), source(y, size.height, height)};
      const auto across = [&](const uint8_t* row) {
        return row[at.x / 16] * (16 - at.x % 16) + row[(at.x + 15) / 16] * (at.x % 16);
      };
      *dst.pixel(x, y) = (across(src.luma.row(at.y / 16)) * (16 - at.y % 16) +
                          across(src.luma.row((at.y + 15) / 16)) * (at.y % 16) + 128) >>
                         8;
    }
  }
  return dst;
}

TEST(Projection, EqualsThePlainLoop) {
  for (const frame_size size : {frame_size{32, 16}, {46, 18}, {200, 122}, {64, 400}}) {
    const picture src = picture::noise(size.width, size.height, kob_image_format_nv12, 3);
    panorama_projection_tables projection;
    ASSERT_TRUE(projection.build(size));
    const picture dst(size.width / 8 * 8, size.height, kob_image_format_nv12);
    projection.project(pano_image_wrap(*src), pano_image_wrap(*dst));
    EXPECT_TRUE(std::ranges::equal(std::span(dst->data, dst->width * dst->height),
                                   plain_projection(pano_image_wrap(*src), size_of(*dst)).bytes()))
        << size.width << "x" << size.height;
  }
}

TEST(Alignment, SumsEqualThePlainLoop) {
  constexpr int shift = 3;
  for (const int width : {1, 15, 64, 131}) {
    const picture a = picture::noise(width, 5, kob_image_format_gray, kernel_overread, 1);
    const picture b = picture::noise(width, 5, kob_image_format_gray, kernel_overread, 2);
    int64_t sum = 0;
    product_sums expected;
    for (int y = 0; y < a->height; ++y) {
      product_sums halves[2];
      for (int x = 0; x < width; ++x) {
        const int p = *a.pixel(x, y) - 100;
        const int q = *b.pixel(x, y) - 255;
        product_sums& half = halves[x >= width / 2];
        half = {half.aa + p * p, half.bb + q * q, half.ab + p * q};
        sum += *a.pixel(x, y);
      }
      for (const auto& [aa, bb, ab] : halves) {
        expected = {expected.aa + (aa >> shift), expected.bb + (bb >> shift),
                    expected.ab + (ab >> shift)};
      }
    }
    const product_sums sums = sum_products(luma_plane(*a), 100, luma_plane(*b), 255, shift);
    EXPECT_EQ(sum_pixels(luma_plane(*a)), sum);
    EXPECT_EQ(std::tie(sums.aa, sums.bb, sums.ab), std::tie(expected.aa, expected.bb, expected.ab));
  }
}

TEST(GlobalMotion, SumsEqualThePlainLoop) {
  const picture a = picture::noise(200, 3, kob_image_format_gray, 0, 3);
  const picture b = picture::noise(200, 3, kob_image_format_gray, 0, 4);
  for (const int b_stride : {200, 0}) {  // a stride of 0 repeats the first row
    for (const int start : {0, 1, 7}) {
      for (int width = 0; start + width <= 200; width += 1 + width / 8) {
        const plane<const uint8_t> p = luma_plane(*a).cropped({start, 0, start + width, 3});
        const plane<const uint8_t> q = {b.pixel(start, 0), width, 3, b_stride};
        int expected = 0;
        for (int y = 0; y < 3; ++y) {
          for (int x = 0; x < width; ++x) expected += std::abs(p.at(x, y) - q.at(x, y));
        }
        EXPECT_EQ(sum_of_absolute_differences(p, q), expected)
            << b_stride << " " << start << " " << width;
      }
    }
  }
}

// Where the sum lies below the limit it is whole; elsewhere it reaches the limit and may stop.
TEST(GlobalMotion, ASumCutShortStillReachesItsLimit) {
  const picture a = picture::noise(90, 40, kob_image_format_gray, 0, 5);
  const picture b = picture::noise(90, 40, kob_image_format_gray, 0, 6);
  const int whole = sum_of_absolute_differences(luma_plane(*a), luma_plane(*b));
  for (const int limit : {0, 1, whole / 5, whole - 1, whole, whole + 1, INT32_MAX}) {
    const int sum = sum_of_absolute_differences(luma_plane(*a), luma_plane(*b), limit);
    if (whole < limit) {
      EXPECT_EQ(sum, whole) << limit;
    } else {
      EXPECT_GE(sum, limit);
      EXPECT_LE(sum, whole);
    }
  }
}

// Previews 4 pixels apart along x, each with noise of its own. A photo tells the motion; a plain
// wall tells none; upright ribs tell it along x, but not along y, where they match all along.
TEST(GlobalMotion, SaysWhetherTheMotionAlongTheSweepWasTold) {
  constexpr int width = 320, height = 240, step = 4;
  std::minstd_rand random(1);
  std::vector<uint8_t> rib_grays(width / 5 + 2);
  for (uint8_t& gray : rib_grays) gray = static_cast<uint8_t>(40 + random() % 180);
  picture ribs(width + step, height, kob_image_format_gray);
  picture plain(width + step, height, kob_image_format_gray);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width + step; ++x) {
      *ribs.pixel(x, y) = rib_grays[x / 5];
      *plain.pixel(x, y) = 128;
    }
  }
  const picture photo =
      picture::photo("coffee").resized(width + step, height).converted(kob_image_format_gray);
  const struct {
    const char* name;
    const picture& wall;
    sweep_axis axis;
    bool told;
  } cases[] = {
      {"photo", photo, sweep_axis::x, true},  {"photo", photo, sweep_axis::unknown, true},
      {"plain", plain, sweep_axis::x, false}, {"plain", plain, sweep_axis::unknown, false},
      {"ribs", ribs, sweep_axis::x, true},    {"ribs", ribs, sweep_axis::y, false},
  };
  for (const auto& each : cases) {
    const auto preview = [&](int at) {
      picture seen = each.wall.cropped({at, 0, at + width, height});
      test::add_sensor_noise(seen, 4, random);
      return seen;
    };
    const picture prev = preview(0);
    const picture cur = preview(step);
    const std::optional<fine_motion> motion =
        panorama_estimate_global_motion(luma_plane(*prev), luma_plane(*cur), each.axis);
    ASSERT_TRUE(motion) << each.name << " " << static_cast<int>(each.axis);
    EXPECT_EQ(motion->told, each.told) << each.name << " " << static_cast<int>(each.axis);
    if (each.told) {
      EXPECT_NEAR(std::abs(motion->x), step, 0.5) << each.name;
    }
  }
}

// Frames of 480 pixels make previews of 320, a ratio that is not whole: every other column and
// row of a preview is smoothed, and every other one kept sharp. Over a wall with nothing on it the
// sums at every other shift then lie lower, but that tells no motion, not even rest.
TEST(GlobalMotion, AnUnevenReductionTellsNothingOfAPlainWall) {
  constexpr int width = 480, height = 360;
  std::minstd_rand random(1);
  int told = 0;
  const auto preview = [&] {
    picture frame(width, height, kob_image_format_gray);
    for (int y = 0; y < height; ++y) std::fill_n(frame.pixel(0, y), width, 128);
    test::add_sensor_noise(frame, 4, random);
    plane_buffer<uint8_t> reduced;
    EXPECT_TRUE(reduced.allocate(320, 240));
    pano_image_scale_gray(reduced.view(), luma_plane(*frame));
    return reduced;
  };
  plane_buffer<uint8_t> prev = preview();
  for (int count = 0; count < 60; ++count) {
    plane_buffer<uint8_t> cur = preview();
    const std::optional<fine_motion> motion =
        panorama_estimate_global_motion(prev.view(), cur.view(), sweep_axis::x, 2.0f / 3);
    ASSERT_TRUE(motion);
    told += motion->told;
    prev = std::move(cur);
  }
  EXPECT_EQ(told, 0);
}

// What the previews that told nothing may have hidden is reckoned at the pace of those that told
// motion. A preview that told the camera at rest, as one of the first frame itself, hid nothing,
// but counted toward that pace would halve it here.
TEST(FrameDetector, APreviewAtRestDoesNotSlowThePaceOfTheMotionThatWasMissed) {
  constexpr int width = 320, height = 240, step = 10;
  std::minstd_rand random(1);
  const picture photo =
      picture::photo("coffee").resized(width + step, height).converted(kob_image_format_gray);
  picture plain(width, height, kob_image_format_gray);
  for (int y = 0; y < height; ++y) std::fill_n(plain.pixel(0, y), width, 128);
  const auto noisy = [&](picture seen) {
    test::add_sensor_noise(seen, 4, random);
    return seen;
  };
  const picture first = photo.cropped({0, 0, width, height});
  const picture previews[] = {
      first.cropped({0, 0, width, height}),  // told at rest
      noisy(photo.cropped({step, 0, width + step, height})),
      noisy(plain.cropped({0, 0, width, height})),  // and three that tell nothing
      noisy(plain.cropped({0, 0, width, height})),
      noisy(plain.cropped({0, 0, width, height})),
  };
  frame_detector detector;
  const preview_reducer reduce = [](plane<uint8_t> dst, const kob_image& preview) -> pano_status {
    pano_image_scale_gray(dst, luma_plane(preview));
    return status::ok;
  };
  ASSERT_EQ(detector.start(*first, reduce), status::ok);
  for (const picture& preview : previews) {
    ASSERT_EQ(detector.observe(*preview, PANO_DIR_RIGHT), status::ok);
  }
  ASSERT_EQ(detector.motion().x, step);
  detector.clear_motion();
  EXPECT_FALSE(detector.handed_over_is_told(PANO_DIR_RIGHT));
}

// Frames put where the previews' motion said, as their overlaps told nothing, pass on what the
// previews may have missed: over a plain stretch, losses that each frame allows would add up. A
// frame that its overlap placed starts afresh.
TEST(FrameDetector, WhatThePreviewsMissedAddsUpOverTheFramesThatTheirMotionPlaced) {
  constexpr int width = 320, height = 240, step = 10;  // 5 % of the width is 16 pixels
  std::minstd_rand random(1);
  // Grain that the previews follow, and other grain that tells nothing of where it lies.
  const auto grain = [&](int extra) {
    picture wall(width + extra, height, kob_image_format_gray);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < wall->width; ++x) *wall.pixel(x, y) = 40 + random() % 180;
    }
    return wall;
  };
  const picture followed = grain(6 * step);
  const auto seen = [&](std::optional<int> at) {
    return at ? followed.cropped({*at, 0, *at + width, height}) : grain(0);
  };
  const preview_reducer reduce = [](plane<uint8_t> dst, const kob_image& preview) -> pano_status {
    pano_image_scale_gray(dst, luma_plane(preview));
    return status::ok;
  };
  for (const bool placed_by_motion : {true, false}) {
    frame_detector detector;
    ASSERT_EQ(detector.start(*seen(0), reduce), status::ok);
    const auto hand_over = [&](std::initializer_list<std::optional<int>> views, int moved) {
      for (const std::optional<int> at : views) {
        ASSERT_EQ(detector.observe(*seen(at), PANO_DIR_RIGHT), status::ok);
      }
      ASSERT_EQ(detector.motion().x, moved);
      detector.clear_motion();
    };
    // A step, and a preview that tells nothing: that may have missed 10 pixels.
    hand_over({step, std::nullopt}, step);
    ASSERT_TRUE(detector.handed_over_is_told(PANO_DIR_RIGHT));
    detector.settle_frame(true, placed_by_motion);
    // Another that tells nothing, and four steps.
    hand_over({2 * step, 3 * step, 4 * step, 5 * step, 6 * step}, 4 * step);
    EXPECT_EQ(detector.handed_over_is_told(PANO_DIR_RIGHT), !placed_by_motion) << placed_by_motion;
  }
}

// As the reduction was first written, from luma samples `step` bytes apart.
void plain_scale(plane<uint8_t> dst, plane<const uint8_t> src, int step) {
  const int64_t step_x = resample_step(src.width - 1, dst.width);
  const int64_t step_y = resample_step(src.height - 1, dst.height);
  const int right = src.width > 1 ? step : 0;
  const int below = src.height > 1 ? src.stride : 0;
  for (int y = 0; y < dst.height; ++y) {
    const uint8_t* upper = src.row(static_cast<int>((y * step_y) >> 10));
    const int weight_y = static_cast<int>(y * step_y) & 1023;
    for (int x = 0; x < dst.width; ++x) {
      const uint8_t* corner = upper + ((x * step_x) >> 10) * step;
      const int weight_x = static_cast<int>(x * step_x) & 1023;
      const auto across = [&](const uint8_t* p) {
        return p[0] * 1024 + (p[right] - p[0]) * weight_x;
      };
      const int top = across(corner);
      dst.at(x, y) = (top * 1024 + (across(corner + below) - top) * weight_y) >> 20;
    }
  }
}

TEST(PanoImage, ScalingEqualsThePlainLoop) {
  struct scaling {
    frame_size from;
    frame_size to;
    int padding;  // after each source row
  };
  const scaling cases[] = {
      // previews, and sizes that do not divide evenly
      {{1280, 720}, {320, 180}, 0},
      {{1920, 1080}, {320, 180}, 0},
      {{1600, 1200}, {320, 240}, 0},
      {{640, 480}, {320, 240}, 0},
      {{1001, 701}, {320, 224}, 7},
      {{333, 177}, {101, 53}, 0},
      {{4000, 40}, {100, 10}, 0},
      // hardly reduced, or enlarged
      {{100, 60}, {99, 59}, 3},
      {{100, 60}, {100, 59}, 0},
      {{17, 9}, {16, 8}, 0},
      {{15, 9}, {12, 5}, 0},  // rows a byte shorter than a vector's window
      {{37, 23}, {320, 180}, 0},
      // a pyramid level, wider than a strip
      {{2600, 300}, {1300, 150}, 64},
      // one column or row, and few of them
      {{1, 50}, {1, 20}, 0},
      {{1, 50}, {9, 20}, 5},
      {{50, 1}, {20, 1}, 0},
      {{300, 1}, {40, 3}, 0},
      {{2, 2}, {1, 1}, 0},
      {{3, 2}, {2, 1}, 0},
      {{5, 5}, {4, 4}, 0},
      {{40, 12}, {5, 4}, 0},
  };
  for (const auto& [from, to, padding] : cases) {
    for (const int step : {1, 2}) {
      // Unless padded, the last row ends its block, so that a sanitizer sees a read beyond it.
      const picture src =
          picture::noise(step * from.width + padding, from.height, kob_image_format_gray, 0, 7);
      const plane<const uint8_t> samples = {src->data, from.width, from.height, src->stride};
      const picture dst(to.width, to.height, kob_image_format_gray, 5);  // shows a write beyond
      picture expected(to.width, to.height, kob_image_format_gray, 5);
      if (step == 1) {
        pano_image_scale_gray(luma_plane(*dst), samples);
      } else {
        pano_image_scale_gray_yuy2(luma_plane(*dst), samples);
      }
      plain_scale(luma_plane(*expected), samples, step);
      EXPECT_EQ(dst.bytes(), expected.bytes()) << from.width << "x" << from.height << " to "
                                               << to.width << "x" << to.height << " by " << step;
    }
  }
}

TEST(Alignment, FindsAShiftWellAwayFromTheExpectedOne) {
  const alignment_plan plan = plan_alignment({640, 480}, 70);
  EXPECT_EQ(plan.depth, 3);
  EXPECT_EQ(plan.score_shift, 6);
  EXPECT_EQ(plan.search, (kob_rect{-64, -48, 192, 48}));

  const picture photo = picture::photo("coffee").resized(960, 540).converted(kob_image_format_gray);
  panorama_pyramid first;
  panorama_pyramid second;
  ASSERT_TRUE(first.build(luma_plane(*photo).cropped({0, 40, 640, 520}), plan));
  ASSERT_TRUE(second.build(luma_plane(*photo).cropped({300, 10, 940, 490}), plan));
  EXPECT_EQ(panorama_core_align(plan, first, second, {{192, 0}}), (placement{{300, -30}}));
  // An overlap that tells the place needs no help from the previews.
  EXPECT_EQ(panorama_core_align(plan, first, second, {{192, 0}, false}), (placement{{300, -30}}));
}

// Walls whose overlap tells no place from the others, each frame with noise of its own: plain, so
// that nothing matches or all alike; plain with faint shading, which matches alike everywhere; ribs
// with nothing across them, which match anywhere along themselves; ribs of a period of 8 pixels,
// which also match a period away. Detection's offset stands, put on the cylinder, where the second
// frame lies; but where the previews missed some of the motion too, nothing places the frame.
TEST(Alignment, KeepsDetectionsOffsetWhereTheOverlapTellsNothing) {
  std::minstd_rand random(1);
  const auto noise = [&](int levels) {
    return static_cast<int>(random() % (2 * levels + 1)) - levels;
  };
  std::vector<int> rib_grays(200);
  for (int& gray : rib_grays) gray = 130 + noise(90);
  const struct {
    const char* name;
    std::function<int(int x, int y)> gray;
  } walls[] = {
      {"plain", [](int, int) { return 128; }},
      {"shaded", [](int x, int y) { return 128 + x / 192 + y / 192; }},
      {"ribs", [&](int x, int) { return rib_grays[x / 5]; }},
      {"periodic ribs", [](int x, int) { return x / 4 % 2 ? 80 : 170; }},
  };
  const struct {
    frame_size size;
    kob_point detected;
    kob_point on_cylinder;
  } frames[] = {{{640, 480}, {200, 9}, {226, 10}}, {{480, 360}, {150, 7}, {170, 8}}};
  for (const auto& [size, detected, on_cylinder] : frames) {
    const alignment_plan plan = plan_alignment(size, 70);
    for (const auto& [name, gray] : walls) {
      picture wall(size.width + on_cylinder.x, size.height + on_cylinder.y, kob_image_format_gray);
      for (int y = 0; y < wall->height; ++y) {
        for (int x = 0; x < wall->width; ++x) {
          *wall.pixel(x, y) = saturate_to_byte(gray(x, y) + noise(3));
        }
      }
      const auto frame = [&](kob_point at) {
        const picture seen =
            wall.cropped({at.x, at.y, at.x + plan.size.width, at.y + plan.size.height});
        test::add_sensor_noise(seen, 4, random);
        panorama_pyramid pyramid;
        EXPECT_TRUE(pyramid.build(luma_plane(*seen), plan));
        return pyramid;
      };
      const panorama_pyramid first = frame({0, 0});
      const panorama_pyramid second = frame(on_cylinder);
      EXPECT_EQ(panorama_core_align(plan, first, second, {detected}),
                (placement{on_cylinder, true}))
          << size.width << " wide, " << name;
      EXPECT_EQ(panorama_core_align(plan, first, second, {detected, false}), std::nullopt)
          << size.width << " wide, " << name << ", with the previews untold";
    }
  }
}

// Two frames see `wall` of about their size, 8 rows down, each under the sensor's noise; the second
// lies `moved` from the first. Expects the alignment, given `detected`, to place it within `reach`
// of that on both axes.
void expect_aligned(const picture& wall, frame_size size, int overlap, kob_point detected,
                    kob_point moved, int reach, std::minstd_rand& random) {
  const alignment_plan plan = plan_alignment(size, overlap);
  const picture gray = wall.converted(kob_image_format_gray);
  const auto frame = [&](kob_point at) {
    const picture seen =
        gray.cropped({at.x, at.y + 8, at.x + plan.size.width, at.y + 8 + plan.size.height});
    test::add_sensor_noise(seen, 4, random);
    panorama_pyramid pyramid;
    EXPECT_TRUE(pyramid.build(luma_plane(*seen), plan));
    return pyramid;
  };
  const std::optional<placement> found =
      panorama_core_align(plan, frame({0, 0}), frame(moved), {detected});
  ASSERT_TRUE(found) << size.width << " wide at " << overlap;
  EXPECT_LE(std::abs(found->offset.x - moved.x), reach) << size.width << " wide at " << overlap;
  EXPECT_LE(std::abs(found->offset.y - moved.y), reach) << size.width << " wide at " << overlap;
}

// Ribs that lean 30 degrees match all along themselves. Where the hand moved the second frame a
// little down as well as across, the frames' own noise and the grid lift places along the ribs
// above the true one; the row of detection's offset is the one to read across the ribs.
TEST(Alignment, ReadsRibsThatLeanInTheRowThatDetectionGives) {
  std::minstd_rand random(3);
  const struct {
    frame_size size;
    int overlap;
    kob_point detected;
    kob_point moved;
  } cases[] = {{{640, 480}, 90, {57, 2}, {64, 2}},
               {{640, 480}, 70, {200, -5}, {226, -6}},
               {{480, 360}, 90, {43, -3}, {48, -3}},
               {{320, 240}, 70, {100, 4}, {113, 5}}};
  for (const auto& [size, overlap, detected, moved] : cases) {
    const picture wall = test::leaning_ribs(size.width + moved.x, size.height + 16);
    expect_aligned(wall, size, overlap, detected, moved, 2, random);
  }
}

// Over grain of a pixel or two, a coarser level scores the smoother pictures higher than any place
// of a finer level. Each level still places the frame as well as its pixels can.
TEST(Alignment, PlacesFineGrainAsNearlyAsTheFinestLevelCan) {
  std::minstd_rand random(5);
  const struct {
    frame_size size;
    int overlap;
    kob_point moved;
  } cases[] = {{{480, 360}, 90, {45, 3}},
               {{320, 240}, 90, {31, -3}},
               {{640, 480}, 90, {61, -5}},
               {{640, 480}, 70, {197, 5}}};
  for (const auto& [size, overlap, moved] : cases) {
    const picture wall = test::grain(size.width + moved.x, size.height + 16);
    expect_aligned(wall, size, overlap, moved, moved, 1, random);
  }
}

TEST(Seam, FollowsTheCheapestWayThatIsNotBarred) {
  const picture left(8, 4, kob_image_format_gray);
  picture right = left;
  right.bytes() = {0, 9, 9, 1, 9, 9, 9, 0,  //
                   0, 9, 9, 9, 1, 9, 9, 0,  //
                   0, 9, 9, 0, 9, 5, 9, 0,  //
                   0, 9, 9, 9, 2, 9, 2, 0};
  const panorama_overlap overlap = {luma_plane(*left), luma_plane(*right)};
  const auto path = [&](int margin, std::vector<int32_t> seam) {
    EXPECT_TRUE(seam_finder().min_cost_path(overlap, margin, seam));
    return seam;
  };
  EXPECT_EQ(path(0, {0, 0, 0, 0}), (std::vector{0, 0, 0, 0}));
  EXPECT_EQ(path(1, {0, 0, 0, 0}), (std::vector{3, 4, 3, 4}));
  EXPECT_EQ(path(1, {0, 0, 4, 0}), (std::vector{3, 4, 5, 4}));
}

TEST(Blenders, RampFromTheCanvasToTheFrame) {
  const std::vector<uint8_t> frame(32, 128);
  std::vector<uint8_t> canvas(32);
  const auto blended = [&](auto blender, auto blend) {
    std::ranges::fill(canvas, 0);
    (blender.*blend)({canvas.data(), frame.data(), 0, 16, 0, 32});
    return std::vector<int>{canvas[0], canvas[1], canvas[2], canvas[16], canvas[31]};
  };
  EXPECT_EQ(blended(generic_blender{16}, &generic_blender::blend_luma),
            (std::vector{2, 6, 10, 66, 126}));
  EXPECT_EQ(blended(generic_blender{16}, &generic_blender::blend_chroma),
            (std::vector{2, 2, 10, 66, 122}));
  EXPECT_EQ(blended(fast_blender{16}, &fast_blender::blend_luma), (std::vector{2, 6, 10, 66, 126}));
  EXPECT_EQ(blended(fast_blender{16}, &fast_blender::blend_chroma),
            (std::vector{1, 1, 9, 65, 121}));
}

}  // namespace
}  // namespace kob::panorama
