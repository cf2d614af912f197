#include <functional>
#include <random>
#include <span>

#include "module/engines/panorama/cpu/panorama_engine.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/capture.h"
#include "tests/support/handle.h"
#include "tests/support/log_capture.h"

namespace kob::test {
namespace {

constexpr kob_image_format nv12 = kob_image_format_nv12;

class PanoramaInterface : public testing::Test {
 protected:
  kob_err stitch(const picture& frame, const kob_point* given = nullptr) {
    return kob_panorama_stitch_one_image(panorama, frame.get(), given);
  }
  int32_t detect(const picture& preview) {
    return kob_panorama_detect_frame_to_stitch(panorama, preview.get(), &offset, &direction);
  }

  void expect_stitch_refused(const picture& frame, kob_err code) {
    log_capture log;
    EXPECT_EQ(stitch(frame), code);
    EXPECT_EQ(
        log.take_errors(),
        (lines{exception_line(code, "", "panorama_t::stitch_one_image"),
               exception_line(code, "from self->panorama->stitch_one_image(input_image, offset)",
                              "kob_panorama_stitch_one_image")}));
  }

  handle<kob_panorama> owner = KOB_HANDLE(panorama);
  kob_panorama* panorama = owner.get();
  kob_point offset{};
  kob_panorama_direction direction = PANO_DIR_UNKNOWN;
  kob_image result{};
};

kob_point travel_of(kob_point step, int count) {
  return {std::abs(step.x) * (count - 1), std::abs(step.y) * (count - 1)};
}

// Windows on a picture that the travel fits, `step` apart. Unlike rendered frames they are the
// same on every target.
std::vector<picture> slide_over(const picture& photo, int width, int height, kob_point step,
                                int count, kob_image_format format = nv12) {
  const kob_point travel = travel_of(step, count);
  kob_rect window = {0, 0, width, height};
  rect_translate(window, step.x < 0 ? travel.x : 0, step.y < 0 ? travel.y : 0);
  std::vector<picture> frames;
  for (int i = 0; i < count; ++i, rect_translate(window, step.x, step.y)) {
    frames.push_back(photo.cropped(window).converted(format));
  }
  return frames;
}

std::vector<picture> slide(int width, int height, kob_point step, int count,
                           kob_image_format format = nv12, const char* photo_name = "coffee") {
  const kob_point travel = travel_of(step, count);
  const picture photo = picture::photo(photo_name).resized(width + travel.x, height + travel.y);
  return slide_over(photo, width, height, step, count, format);
}

TEST_F(PanoramaInterface, SweepsInEveryDirectionShowTheScene) { expect_true_panoramas(panorama); }

TEST_F(PanoramaInterface, BothBlendersKeepTheirPinnedChecksums) {
  begin_capture(panorama, PANO_DIR_LEFT);
  ASSERT_EQ(stitch_and_run(panorama, slide(640, 120, {-160, 3}, 3), result), kob_success);
  EXPECT_EQ(checksum(result), 1023421730u);
  begin_capture(panorama, PANO_DIR_UP);
  ASSERT_EQ(stitch_and_run(panorama, slide(120, 300, {5, -75}, 3), result), kob_success);
  EXPECT_EQ(checksum(result), 127759370u);
}

TEST_F(PanoramaInterface, DetectionFindsTheDirectionAndThenTheFrame) {
  for (const kob_image_format format :
       {kob_image_format_nv12, kob_image_format_yuy2, kob_image_format_gray}) {
    // At an overlap of 68 %, the frame is due after 192 of the 204 pixels.
    const std::vector<picture> previews = slide(640, 96, {10, 0}, 22, format);
    begin_capture(panorama, PANO_DIR_UNKNOWN, 68);
    ASSERT_EQ(stitch(previews[0].converted(nv12)), kob_success);
    for (int i = 1; i <= 21; ++i) {
      EXPECT_EQ(detect(previews[i]), i == 20 ? 1 : 0) << i;
      EXPECT_EQ(offset, (kob_point{i <= 20 ? 10 * i : 10, 0}));
      EXPECT_EQ(direction, i < 4 ? PANO_DIR_UNKNOWN : PANO_DIR_RIGHT) << i;
    }
  }
}

// The content moves by whole pixels of the frames. Where a preview pixel is a whole number of
// them, the motion is that exactly, as it always was; where it is not, no fraction is lost. The
// previews' longer side is 320 pixels, so the whole steps are of 5, 2 and 4 preview pixels: an even
// one lies between the odd shifts that the search walks over.
TEST_F(PanoramaInterface, DetectionAddsUpTheMotionWithoutLoss) {
  constexpr int previews = 12;
  constexpr double tolerance = 0.05;  // of the motion, beyond a pixel
  const struct {
    int width;
    int step;  // frame pixels per preview
    bool whole;
  } sweeps[] = {{640, 10, true}, {1920, 30, true}, {320, 2, true},  {640, 8, true},
                {480, 2, false}, {800, 3, false},  {1024, 4, false}};
  for (const auto [width, step, whole] : sweeps) {
    SCOPED_TRACE(testing::Message() << width << " wide, " << step << " a preview");
    const std::vector<picture> frames = slide(width, 96, {step, 0}, previews + 1);
    ASSERT_EQ(kob_panorama_reset(panorama), kob_success);
    ASSERT_EQ(stitch(frames[0]), kob_success);
    for (int i = 1; i <= previews; ++i) {
      ASSERT_EQ(detect(frames[i]), 0);
      const int moved = step * i;
      EXPECT_NEAR(offset.x, moved, whole ? 0 : 1 + tolerance * moved) << i;
    }
  }
}

// A slide along one axis moves nothing along the other, on photos of every kind and at the
// previews' scale of one and of two frame pixels.
TEST_F(PanoramaInterface, DetectionReadsSlidesOfPhotosOnBothAxes) {
  constexpr int previews = 8;
  for (const char* photo : {"coffee", "astronaut", "rocket", "grace_hopper"}) {
    for (const kob_point size : {kob_point{320, 240}, {640, 480}}) {
      for (const kob_point step : {kob_point{2, 0}, {4, 0}, {6, 0}, {-4, 0}, {0, 4}}) {
        SCOPED_TRACE(testing::Message()
                     << photo << " " << size.x << " wide, step " << step.x << ", " << step.y);
        const std::vector<picture> frames = slide(size.x, size.y, step, previews + 1, nv12, photo);
        begin_capture(panorama, PANO_DIR_UNKNOWN, 50);
        ASSERT_EQ(stitch(frames[0]), kob_success);
        for (int i = 1; i <= previews; ++i) {
          ASSERT_EQ(detect(frames[i]), 0);
          EXPECT_NEAR(offset.x, step.x * i, 1) << i;
          EXPECT_NEAR(offset.y, step.y * i, 1) << i;
        }
      }
    }
  }
}

// Vertical stripes of the grays that `gray_at` gives each column, as an rgba32 map, crossed a
// little below the middle by a dark band that shows motion along them.
picture striped_wall(int width, int height, const std::function<int(int x)>& gray_at) {
  const int band_top = height * 17 / 32, band_bottom = band_top + 3;
  picture wall(width, height, kob_image_format_rgba32);
  for (int y = 0; y < height; ++y) {
    uint8_t* pixel = wall.pixel(0, y);
    for (int x = 0; x < width; ++x, pixel += 4) {
      std::fill_n(pixel, 3, band_top <= y && y < band_bottom ? 40 : gray_at(x));
      pixel[3] = 255;
    }
  }
  return wall;
}

// Ribs `rib` pixels wide, each lighter or darker than gray 128 by 6 to 12 levels.
picture faint_ribs(int width, int height, int rib) {
  std::minstd_rand random(1);
  std::vector<int> grays(width / rib + 1);
  for (int& gray : grays) {
    const int contrast = 6 + static_cast<int>(random() % 7);
    gray = random() % 2 ? 128 + contrast : 128 - contrast;
  }
  return striped_wall(width, height, [&](int x) { return grays[x / rib]; });
}

// Ribs `rib` pixels wide, each of a gray from 124 to 132.
picture faintest_ribs(int width, int height, int rib) {
  std::minstd_rand random(1);
  std::vector<int> grays(width / rib + 1);
  for (int& gray : grays) gray = 124 + static_cast<int>(random() % 9);
  return striped_wall(width, height, [&](int x) { return grays[x / rib]; });
}

// Dark and light slats, `period` pixels from one to the next.
picture even_slats(int width, int height, int period) {
  return striped_wall(width, height, [&](int x) { return x % period < period / 2 ? 70 : 180; });
}

// Up to `levels` either way, anew in each frame, as a camera's sensor adds it.
void add_sensor_noise(std::vector<picture>& frames, int levels) {
  std::minstd_rand random(1);
  for (const picture& frame : frames) test::add_sensor_noise(frame, levels, random);
}

// Over ribs and slats a few pixels wide, the sums of differences have narrow valleys over a rough
// floor: one at the motion, and over even slats more, a period apart.
TEST_F(PanoramaInterface, DetectionFollowsFineRibs) {
  constexpr int previews = 8;
  const auto ribs = [](int width, int height, int rib) { return ribbed_wall(width, height, rib); };
  const struct {
    int width;
    int height;  // of the frames
    picture (*wall)(int width, int height, int rib);
    int rib;  // or period
    kob_point step;
    int noise = 0;  // levels either way, in each frame
  } sweeps[] = {
      {320, 240, ribs, 3, {6, 0}},
      {320, 240, ribs, 3, {-6, 0}},
      {320, 240, ribs, 3, {0, 6}},
      // Half a preview pixel beyond a whole one, where the sums on either side of the least place
      // the motion between them.
      {640, 480, ribs, 3, {9, 0}},
      {640, 480, ribs, 4, {-11, 0}},
      {640, 480, ribs, 3, {13, 0}},
      {640, 480, ribs, 4, {-15, 0}},
      // Faint ribs under heavy noise: a shallow valley, yet clearly below the floor where the walk
      // stops.
      {320, 240, faint_ribs, 2, {6, 0}, 28},
      {320, 240, faint_ribs, 3, {-8, 0}, 28},
      {320, 240, faintest_ribs, 2, {8, 0}, 17},
      // Valleys of about one depth, which the noise makes a little deeper or shallower; the one
      // that the walk lands near is the motion.
      {320, 240, even_slats, 5, {2, 0}, 4},
      {320, 240, even_slats, 6, {-2, 0}, 4},
  };
  for (const auto& [width, height, wall, rib, step, noise] : sweeps) {
    SCOPED_TRACE(testing::Message() << width << " wide, rib " << rib << ", step " << step.x << ", "
                                    << step.y << ", noise " << noise);
    const kob_point travel = travel_of(step, previews + 1);
    std::vector<picture> frames = slide_over(wall(width + travel.x, height + travel.y, rib), width,
                                             height, step, previews + 1);
    if (noise > 0) add_sensor_noise(frames, noise);
    // Within a pixel of the motion where that lies between the previews' pixels.
    const int tolerance = width > 320 ? 1 : 0;
    ASSERT_EQ(kob_panorama_reset(panorama), kob_success);
    ASSERT_EQ(stitch(frames[0]), kob_success);
    for (int i = 1; i <= previews; ++i) {
      ASSERT_GE(detect(frames[i]), 0);
      EXPECT_NEAR(offset.x, step.x * i, tolerance) << i;
      EXPECT_NEAR(offset.y, step.y * i, tolerance) << i;
    }
  }
}

// Nothing runs across vertical ribs, so a slide along them shows no motion across. Over grain each
// axis shows, and the one that the slide does not move stays at rest.
TEST_F(PanoramaInterface, DetectionReadsNoMotionOnTheAxisThatASlideKeeps) {
  constexpr int width = 320, height = 240, previews = 8;
  const kob_point step = {6, 0};
  const kob_point travel = travel_of(step, previews + 1);
  for (const picture& wall : {uneven_ribs(width + travel.x, height + travel.y),
                              grain(width + travel.x, height + travel.y)}) {
    const std::vector<picture> frames = slide_over(wall, width, height, step, previews + 1);
    ASSERT_EQ(kob_panorama_reset(panorama), kob_success);
    ASSERT_EQ(stitch(frames[0]), kob_success);
    for (int i = 1; i <= previews; ++i) {
      ASSERT_EQ(detect(frames[i]), 0);
      EXPECT_EQ(offset, (kob_point{step.x * i, 0})) << i;
    }
  }
}

// Stripes of random grays that lean at 45 degrees, seen through a camera of its own noise: only the
// motion across them shows. Detection reads none where the sweep's direction is not known, and
// takes all of it along the sweep where it is.
TEST_F(PanoramaInterface, StripesAslantTellOnlyTheMotionAcrossThem) {
  constexpr int width = 320, height = 240, previews = 8;
  const kob_point step = {4, 0};
  const kob_point travel = travel_of(step, previews + 1);
  picture stripes(width + travel.x, height + travel.y, kob_image_format_gray);
  std::minstd_rand random(1);
  std::vector<uint8_t> grays(stripes->width + stripes->height);
  for (uint8_t& gray : grays) gray = static_cast<uint8_t>(40 + random() % 180);
  for (int y = 0; y < stripes->height; ++y) {
    for (int x = 0; x < stripes->width; ++x) *stripes.pixel(x, y) = grays[(x + y) / 5];
  }
  std::vector<picture> frames =
      slide_over(stripes.converted(kob_image_format_rgba32), width, height, step, previews + 1);
  add_sensor_noise(frames, 4);
  for (const kob_panorama_direction given : {PANO_DIR_UNKNOWN, PANO_DIR_RIGHT}) {
    begin_capture(panorama, given, 50);
    ASSERT_EQ(stitch(frames[0]), kob_success);
    for (int i = 1; i <= previews; ++i) {
      ASSERT_EQ(detect(frames[i]), 0);
      const kob_point seen = given == PANO_DIR_UNKNOWN ? kob_point{} : kob_point{step.x * i, 0};
      EXPECT_EQ(offset, seen) << given << " " << i;
    }
  }
}

// A plain wall, faintly shaded, and ribs 35 degrees on. At 320 px the previews over the plain
// stretch often tell nothing along the sweep, and neither does the overlap there, so frames placed
// where detection says would come out short. Those are refused rather than joined.
TEST_F(PanoramaInterface, APlainStretchThatThePreviewsMissGivesNoWrongPicture) {
  const scene wall(plain_beside_ribs(4096, 2048, 35));
  const camera lens = {320, 240, PANO_DIR_RIGHT, nv12, 0, 4};
  const capture_record record = film_sweep(panorama, 70, wall, lens, {1, 100});
  ASSERT_GT(record.due, 0);
  if (record.refused > 0 && record.shots.size() == 1) return;
  ASSERT_EQ(kob_panorama_run(panorama, &result), kob_success);
  const panorama_check check = check_panorama(result, wall, lens, record.shots);
  EXPECT_TRUE(check.is_right()) << check.length_ratio << " long, " << check.tiles.share()
                                << " of the tiles match";
}

TEST_F(PanoramaInterface, SweepsTakeTheStepsThatTheOverlapAsks) { expect_steps_as_asked(panorama); }

TEST_F(PanoramaInterface, ARefusedFrameIsDueAgainAndCostsTheCaptureNoFrame) {
  expect_refused_frame_due_again(panorama);
}

TEST_F(PanoramaInterface, TheDefaultOffsetDoesNotDependOnTheSizeOfThePreviews) {
  const std::vector<picture> frames = even_sweep({160, 120}, 2);
  begin_capture(panorama, PANO_DIR_RIGHT);
  ASSERT_EQ(stitch_and_run(panorama, frames, result), kob_success);
  const uint32_t without_previews = checksum(result);

  begin_capture(panorama, PANO_DIR_RIGHT);
  ASSERT_EQ(stitch(frames[0]), kob_success);
  ASSERT_EQ(detect({40, 30, nv12}), 0);
  ASSERT_EQ(stitch_and_run(panorama, {frames[1]}, result), kob_success);
  EXPECT_EQ(checksum(result), without_previews);
}

TEST(PanoramaEngine, StrictDetectionWantsTheCameraNearTheExpectedStep) {
  const std::vector<picture> previews = slide(640, 96, {-10, 0}, 25);
  panorama::panorama_engine engine;
  engine.init();
  ASSERT_EQ(engine.set_strict(true), 0);
  ASSERT_EQ(engine.set_overlap_percent(68), 0);  // a step of 204 pixels
  ASSERT_EQ(engine.start_capture(*previews[0]), 0);
  for (int i = 1; i < 25; ++i) {
    EXPECT_EQ(engine.process_frame(*previews[i]), std::abs(10 * i - 204) < 32 ? 1 : 0) << i;
  }
}

TEST_F(PanoramaInterface, OverlapReadsBackAsSetUntilAReset) {
  EXPECT_EQ(panorama->max_num_images, 10);
  EXPECT_EQ(panorama->default_overlap_percent, 70);
  kob_panorama_parameters read;
  for (int overlap = 49; overlap <= 91; ++overlap) {
    const kob_panorama_parameters set = {overlap, 7};
    const bool allowed = overlap >= 50 && overlap <= 90;
    ASSERT_EQ(kob_panorama_set_parameters(panorama, &set),
              allowed ? kob_success : kob_err_not_supported);
    ASSERT_EQ(kob_panorama_get_parameters(panorama, &read), kob_success);
    EXPECT_EQ(read.overlap_percent, overlap == 49 ? 70 : std::min(overlap, 90));
    EXPECT_EQ(read.direction, PANO_DIR_UNKNOWN);
  }
  ASSERT_EQ(kob_panorama_reset(panorama), kob_success);
  ASSERT_EQ(kob_panorama_get_parameters(panorama, &read), kob_success);
  EXPECT_EQ(read.overlap_percent, 70);
}

// Plain frames, which match wherever they are put.
TEST_F(PanoramaInterface, AFullCaptureRefusesFramesAndEndsAtTheNextPreview) {
  const picture frame(64, 48, nv12);
  begin_capture(panorama, PANO_DIR_RIGHT, 50);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(stitch(frame), kob_success);
  expect_stitch_refused(frame, kob_err_out_of_bound);
  EXPECT_EQ(detect(frame), 0);
  EXPECT_EQ(detect(frame), kob_err_invalid_status);
  EXPECT_EQ(kob_panorama_run(panorama, &result), kob_success);
  EXPECT_EQ(kob_panorama_run(panorama, &result), kob_err_invalid_status);
}

TEST_F(PanoramaInterface, AResetCancelsAnEndedCaptureAndWorksAfterItsRun) {
  const picture frame(64, 48, nv12);
  begin_capture(panorama, PANO_DIR_RIGHT, 50);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(stitch(frame), kob_success);
  ASSERT_EQ(detect(frame), 0);
  constexpr kob_err code = kob_err_invalid_status;
  log_capture log;
  EXPECT_EQ(kob_panorama_reset(panorama), code);
  EXPECT_EQ(log.take_errors(),
            (lines{exception_line(code, "from cancel_processes()", "panorama_t::reset"),
                   exception_line(code, "from self->panorama->reset()", "kob_panorama_reset")}));
  EXPECT_EQ(kob_panorama_run(panorama, &result), code);
  EXPECT_EQ(kob_panorama_reset(panorama), kob_success);
}

TEST_F(PanoramaInterface, CallsOutOfTurnAreRefused) {
  const picture frame = picture::noise(64, 48, nv12);
  const kob_panorama_parameters parameters = {70, PANO_DIR_RIGHT};
  constexpr kob_err code = kob_err_invalid_status;
  {
    log_capture log;
    EXPECT_EQ(detect(frame), code);
    EXPECT_EQ(kob_panorama_run(panorama, &result), code);
    ASSERT_EQ(stitch(frame), kob_success);
    EXPECT_EQ(kob_panorama_set_parameters(panorama, &parameters), code);
    EXPECT_EQ(
        log.take_errors(),
        (lines{exception_line(code, "", "panorama_t::detect_frame_to_stitch"),
               exception_line(code, "", "kob_panorama_detect_frame_to_stitch"),
               exception_line(code, "", "panorama_t::run"),
               exception_line(code, "from self->panorama->run(output_image)", "kob_panorama_run"),
               exception_line(code, "", "panorama_t::set_parameters"),
               exception_line(code, "from self->panorama->set_parameters(&param)",
                              "kob_panorama_set_parameters")}));
  }
  expect_stitch_refused(frame, code);  // no direction yet
}

TEST_F(PanoramaInterface, UnfitFramesAreRefused) {
  picture truncated(64, 48, nv12);
  truncated->size = 64 * 48;
  expect_stitch_refused(truncated, kob_err_invalid_argument);
  expect_stitch_refused({700, 2, nv12}, kob_err_invalid_argument);  // its preview has no rows
  expect_stitch_refused({64, 48, kob_image_format_rgba32}, kob_err_not_supported);

  // A format that only detection takes starts the capture and spoils it.
  expect_stitch_refused({64, 48, kob_image_format_yuy2}, kob_err_not_supported);
  expect_stitch_refused({64, 48, nv12}, kob_err_invalid_status);

  for (const picture& tiny : {picture(30, 48, nv12), picture(64, 14, nv12)}) {
    begin_capture(panorama, PANO_DIR_RIGHT);
    ASSERT_EQ(stitch(tiny), kob_success);
    expect_stitch_refused(tiny, kob_err_invalid_argument);
  }
}

TEST_F(PanoramaInterface, AHandleWithoutAnEngineOnlyRefuses) {
  const kob_config config = config_for_gpu(kob_panorama_get_default_config, 2);
  const auto empty = KOB_HANDLE(panorama, &config);
  log_capture log;
  EXPECT_EQ(empty->max_num_images, 0);
  EXPECT_EQ(kob_panorama_reset(empty.get()), kob_err_invalid_status);
  EXPECT_EQ(kob_panorama_reset(nullptr), kob_err_invalid_argument);
  EXPECT_EQ(log.take_errors(),
            (lines{exception_line(kob_err_invalid_status, "from check_status(self)",
                                  "kob_panorama_reset"),
                   exception_line(kob_err_invalid_argument, "", "kob_panorama_reset")}));
}

TEST_F(PanoramaInterface, OnlyFramesLikeTheFirstAreTaken) {
  expect_only_matching_frames_taken(panorama);
}

TEST_F(PanoramaInterface, AwkwardSizesLeaveNoHoles) { expect_plain_frames_stay_plain(panorama); }

TEST_F(PanoramaInterface, ALoneFrameComesBackAsGiven) { expect_lone_frame_unturned(panorama); }

TEST_F(PanoramaInterface, AFrameThatMatchesNowhereIsRefusedAndTheCaptureGoesOn) {
  for (const camera lens : {camera{160, 120, PANO_DIR_RIGHT}, camera{160, 120, PANO_DIR_LEFT},
                            camera{120, 160, PANO_DIR_DOWN}}) {
    SCOPED_TRACE(testing::Message() << "direction " << lens.direction);
    expect_unmatched_refused(panorama, lens, {picture::noise(lens.width, lens.height, nv12)});
  }
}

TEST_F(PanoramaInterface, AFrameAtAnExtremeOffsetIsLeftOut) {
  const std::vector<picture> frames = even_sweep({160, 120}, 2);
  for (const kob_panorama_direction sweep : {PANO_DIR_RIGHT, PANO_DIR_LEFT, PANO_DIR_DOWN}) {
    for (const kob_point far : {kob_point{INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}}) {
      begin_capture(panorama, sweep);
      for (const picture& frame : frames) ASSERT_EQ(stitch(frame, &far), kob_success);
      ASSERT_EQ(kob_panorama_run(panorama, &result), kob_success);
      EXPECT_EQ(result.width * result.height, 160 * 120);
    }
  }
}

TEST_F(PanoramaInterface, ACanvasMayPass65536Columns) {
  constexpr int width = 16000;
  constexpr kob_point step = {width / 2, 0};  // plain frames keep it: 9044 columns on the cylinder
  const picture frame(width, 52, nv12);
  begin_capture(panorama, PANO_DIR_RIGHT);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(stitch(frame, &step), kob_success);
  ASSERT_EQ(kob_panorama_run(panorama, &result), kob_success);
  EXPECT_EQ(result.width, (width + 9 * 9044) / 16 * 16);
}

TEST(PanoramaMemory, TenFullHdFramesFitIn70Megabytes) {
  const picture frame(1920, 1080, nv12);
  const kob_point step = {510, 0};  // plain frames keep it: 30 % of the frame on the cylinder
  const heap_monitor heap;
  const handle<kob_panorama> panorama = KOB_HANDLE(panorama);
  begin_capture(panorama.get(), PANO_DIR_RIGHT);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(kob_panorama_stitch_one_image(panorama.get(), frame.get(), &step), kob_success);
  }
  kob_image result;
  ASSERT_EQ(kob_panorama_run(panorama.get(), &result), kob_success);
  EXPECT_GE(result.width * result.height, 7000 * 1000);
  EXPECT_LE(heap.peak_bytes(), 70'000'000u);
}

TEST(PanoramaMemory, ARefusedAllocationFailsTheCallAndSparesTheHandle) {
  const std::vector<picture> frames = even_sweep({64, 96, PANO_DIR_DOWN}, 3);
  fail_each_allocation([&](heap_monitor& heap) {
    kob_panorama* made = nullptr;
    const kob_err created = kob_panorama_create(nullptr, &made);
    const handle<kob_panorama> panorama(made, kob_panorama_destroy);
    ASSERT_EQ(created, heap.has_failed() ? kob_err_nomem : kob_success);
    if (!panorama) return;

    kob_image result;
    begin_capture(made, PANO_DIR_DOWN);
    const kob_err outcome = stitch_and_run(made, frames, result);
    EXPECT_EQ(outcome == kob_err_nomem || outcome == kob_err_invalid_status, heap.has_failed());
    if (!heap.has_failed()) return;
    begin_capture(made, PANO_DIR_DOWN);
    EXPECT_EQ(stitch_and_run(made, frames, result), kob_success);
  });
}

}  // namespace
}  // namespace kob::test
