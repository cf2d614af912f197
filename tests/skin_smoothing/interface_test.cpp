/*
 * Puts the C interface of skin smoothing to the test: its effect on a photo, the arguments it
 * refuses, the lines it logs and its use of memory. Pictures mostly pass through `smoothed`, which
 * prefills the result so that bytes left unwritten show. Expected results are pinned checksums,
 * the input itself where nothing may change, or the slow filter of test::plain. Smoothers are
 * reused across sizes and formats, because nothing left by one run may reach the next.
 */
#include <gtest/gtest.h>

#include "kob/skin_smoothing.h"
#include "tests/skin_smoothing/plain_filter.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/handle.h"
#include "tests/support/log_capture.h"
#include "tests/support/measures.h"

namespace kob {
namespace {

using test::exception_line;
using test::lines;
using test::picture;

constexpr kob_image_format nv12 = kob_image_format_nv12;
constexpr kob_image_format rgba = kob_image_format_rgba32;
constexpr kob_err invalid = kob_err_invalid_argument;

const picture& astronaut() {
  static const picture photo = picture::photo("astronaut");
  return photo;
}

// The crop is 310 - 150 = 160 pixels wide and 190 - 60 = 130 high; the refused rectangles and
// heights further down just overstep these limits.
picture face(kob_image_format format) {
  return astronaut().cropped({150, 60, 310, 190}).converted(format, 4);
}

picture blank_like(picture image) {
  std::ranges::fill(image.bytes(), 0xEE);
  return image;
}

kob_err set_strength(kob_skin_smoothing* smoother, int strength) {
  const kob_skin_smoothing_parameters parameters = {strength};
  return kob_skin_smoothing_set_parameters(smoother, &parameters);
}

int strength_of(const kob_skin_smoothing* smoother) {
  // -1 lies outside the accepted range, so a getter that reports success without writing is
  // noticed.
  kob_skin_smoothing_parameters parameters = {-1};
  EXPECT_EQ(kob_skin_smoothing_get_parameters(smoother, &parameters), kob_success);
  return parameters.strength;
}

picture smoothed(kob_skin_smoothing* smoother, const picture& input) {
  picture result = blank_like(input);
  EXPECT_EQ(kob_skin_smoothing_run(smoother, input.get(), 0, nullptr, result.get()), kob_success);
  return result;
}

TEST(SkinSmoothing, SmoothsAForeheadKeepsAnEyeAndTheHelmetAndItsPinnedChecksums) {
  const auto smoother = KOB_HANDLE(skin_smoothing);
  ASSERT_EQ(set_strength(smoother.get(), 8), kob_success);
  for (const auto& [format, pinned] : {std::pair{nv12, 0x2cff36c5u}, {rgba, 0x15294fb7u}}) {
    const picture before = astronaut().converted(format);
    const picture after = smoothed(smoother.get(), before);
    // The measure is the share of roughness that survives in an area. With 0.6 left on the
    // forehead, the eye must keep more than 1.3 * 0.6 = 0.78, while the helmet's limit of 0.95 is
    // fixed.
    const auto kept = [&](const kob_rect& area) {
      return test::roughness(after, area) / test::roughness(before, area);
    };
    const double forehead = kept({205, 72, 245, 86});
    EXPECT_LT(forehead, 0.7);
    EXPECT_GT(kept({194, 96, 214, 106}), 1.3 * forehead);
    EXPECT_GT(kept({340, 400, 440, 450}), 0.95);
    EXPECT_EQ(test::checksum(*after), pinned);
  }
}

// Gray walls, concrete and gray hair are not skin, however bright or dark, nor is the chroma noise
// of a camera's gray.
TEST(SkinSmoothing, LeavesGrayOfEveryLevelAlone) {
  const auto smoother = KOB_HANDLE(skin_smoothing);
  ASSERT_EQ(set_strength(smoother.get(), smoother->max_strength), kob_success);
  for (const kob_image_format format : {nv12, rgba}) {
    for (const auto& [u, v] : test::grays_that_are_not_skin) {
      const picture gray = picture::textured_gray(512, 96, format, {u, v});
      EXPECT_EQ(test::differing_bytes(smoothed(smoother.get(), gray), gray), 0u)
          << format << ", U " << u.low << ".." << u.high << ", V " << v.low << ".." << v.high;
    }
  }
}

TEST(SkinSmoothing, ARunIsThePlainOneWhateverCameBefore) {
  const auto smoother = KOB_HANDLE(skin_smoothing);
  // One smoother takes these in turn, so its buffers and weights have to follow a change of size,
  // format or strength. The radius goes with the longer side, be it width or height: 27 pixels
  // give 1, 160 give 2 and 1000 give 6.
  const struct {
    picture input;
    int strength, radius;
  } cases[] = {{face(nv12), 10, 2},
               {face(rgba), 1, 2},
               {picture::noise(27, 21, nv12), 5, 1},
               {picture::noise(1000, 6, rgba), 5, 6},
               {picture::noise(6, 1000, nv12), 7, 6},
               {face(nv12), 1, 2}};
  for (const auto& [input, strength, radius] : cases) {
    ASSERT_EQ(set_strength(smoother.get(), strength), kob_success);
    // The spatial sigma is the longer side times 0.01953125, so 160 pixels give 3.125. The range
    // sigma grows with the strength: 10 on NV12 gives 0.286. The window has even sides, so of the
    // 27 x 21 noise only 26 x 20 is filtered, and the last column and row must come out as they
    // went in.
    const picture expected =
        test::plain::filter_and_blend(input, test::plain::skin_map(input, radius),
                                      {{0, 0, input->width & ~1, input->height & ~1}},
                                      0.01953125f * std::max(input->width, input->height),
                                      strength * (input->format == nv12 ? 0.0286f : 0.1f));
    EXPECT_EQ(smoothed(smoother.get(), input).bytes(), expected.bytes());
  }
}

TEST(SkinSmoothing, WritesTheWholeChromaOfAnOddHeight) {
  const auto smoother = KOB_HANDLE(skin_smoothing);
  // The gray picture is raw storage for an NV12 frame of height 5: rows 0 to 4 are luma, and (5 +
  // 1) / 2 = 3 rows of chroma follow.
  const picture input = picture::noise(40, 5 + 3, kob_image_format_gray);
  const picture result = blank_like(input);
  const kob_image from = {input->data, input->size, 40, 5, nv12, 40, 0};
  kob_image to = {result->data, result->size, 40, 5, nv12, 40, 0};
  ASSERT_EQ(kob_skin_smoothing_run(smoother.get(), &from, 0, nullptr, &to), kob_success);
  // Row 7 is the third chroma row, which belongs to luma row 4 alone. A height halved downwards
  // would leave it at 0xEE.
  EXPECT_TRUE(std::equal(input.pixel(0, 7), input.pixel(40, 7), result.pixel(0, 7)));
}

TEST(SkinSmoothing, KeepsItsStrengthInRangeAndCopiesAnythingAtZero) {
  const auto smoother = KOB_HANDLE(skin_smoothing);
  EXPECT_EQ(smoother->max_strength, 10);
  EXPECT_STREQ(smoother->version.description, "KOB 1.0.1-0 - Skin Smoothing 1.0.0-OPT2.0");
  EXPECT_EQ(set_strength(smoother.get(), 11), invalid);
  EXPECT_EQ(set_strength(smoother.get(), -1), invalid);
  EXPECT_EQ(strength_of(smoother.get()), 5);
  EXPECT_EQ(set_strength(smoother.get(), 0), kob_success);
  // Reset keeps the parameters: the strength stays 0 and does not return to the default of 5.
  EXPECT_EQ(kob_skin_smoothing_reset(smoother.get()), kob_success);
  EXPECT_EQ(strength_of(smoother.get()), 0);
  const picture tiny = picture::noise(4, 4, kob_image_format_yuy2, 3);
  EXPECT_EQ(smoothed(smoother.get(), tiny).bytes(), tiny.bytes());
}

TEST(SkinSmoothing, RefusesNullAndOtherVersions) {
  EXPECT_EQ(kob_skin_smoothing_get_default_config(nullptr), invalid);
  EXPECT_EQ(kob_skin_smoothing_create(nullptr, nullptr), invalid);
  EXPECT_EQ(kob_skin_smoothing_reset(nullptr), invalid);
  EXPECT_EQ(set_strength(nullptr, 1), invalid);
  EXPECT_EQ(kob_skin_smoothing_get_parameters(KOB_HANDLE(skin_smoothing).get(), nullptr), invalid);
  // Destroying null must do nothing; the allocation test relies on it when creation fails.
  kob_skin_smoothing_destroy(nullptr);

  kob_config config;
  ASSERT_EQ(kob_skin_smoothing_get_default_config(&config), kob_success);
  config.acceleration.enable_gpu = 2;  // only 1 asks for it
  EXPECT_NO_THROW(KOB_HANDLE(skin_smoothing, &config));
  config.version.patch = 2;
  test::log_capture log;
  // KOB_HANDLE turns the error code into an exception, so the code is checked through the log,
  // where the innermost function comes first and its caller adds a line of its own.
  EXPECT_ANY_THROW(KOB_HANDLE(skin_smoothing, &config));
  EXPECT_EQ(
      log.take_errors(),
      (lines{"KOB Failure: Not supported",
             exception_line(kob_err_not_supported, "", "create_skin_smoothing"),
             exception_line(kob_err_not_supported,
                            "from create_skin_smoothing(engine_config, &self->skin_smoothing)",
                            "kob_skin_smoothing_create")}));
}

struct run_arguments {
  kob_image input;
  kob_image result;
  int num_rois = 0;
  const kob_rect* rois = nullptr;

  void use_count(int count) {
    num_rois = count;
    // `rois` points into this very object, so a copy of the struct would still refer to the
    // original's rectangle. Pass it by reference.
    rois = &rect;
  }
  void use_rect(int left, int top, int right, int bottom) {
    rect = {left, top, right, bottom};
    use_count(1);
  }
  // Both images change together, so that a mismatch between them cannot be what is refused.
  void set_both(int32_t kob_image::*field, int32_t value) { input.*field = result.*field = value; }
  void shrink(kob_image_format format) {
    set_both(&kob_image::format, format);
    set_both(&kob_image::width, 25);
    set_both(&kob_image::height, 25);
  }

  kob_rect rect{};
};

TEST(SkinSmoothing, ARefusedRunNamesItsCauseAndWritesNothing) {
  const char* const interface_run = "kob_skin_smoothing_run";
  const char* const engine_run = "skin_smoothing_t::run";
  // The line count tells how deep a refusal arose, since the levels it passes on the way out add
  // lines: 1 for the interface function, 2 for the engine's run, 3 or 4 for the map stages below.
  // A null list with a count, or a list with count 0, fails at the interface, while a count of -1
  // gets as far as the engine.
  const struct {
    void (*spoil)(run_arguments&);
    const char* function;
    size_t line_count = 2;
    kob_err code = invalid;
  } cases[] = {
      {[](auto& a) { a.num_rois = 2; }, interface_run, 1},
      {[](auto& a) { a.use_count(0); }, interface_run, 1},
      {[](auto& a) { a.use_count(-1); }, engine_run},
      {[](auto& a) { a.use_rect(0, 0, 160, 10); }, engine_run},
      {[](auto& a) { a.use_rect(0, 0, 10, 130); }, engine_run},
      {[](auto& a) { a.use_rect(-1, 0, 10, 10); }, engine_run},
      {[](auto& a) { a.use_rect(0, -1, 10, 10); }, engine_run},
      {[](auto& a) { a.result.rotation = 90; }, engine_run},
      {[](auto& a) { a.result.stride -= 4; }, engine_run},
      {[](auto& a) { a.input.data = nullptr; }, engine_run},
      {[](auto& a) { a.input.data = a.result.data; }, engine_run},
      {[](auto& a) { a.input.data = a.result.data + 8; }, engine_run},
      {[](auto& a) { a.set_both(&kob_image::height, 131); }, engine_run},
      {[](auto& a) { a.shrink(rgba); }, "detect_skin_rgba32_sse", 3},
      {[](auto& a) { a.shrink(nv12); }, "average_filter_sse", 4},
      {[](auto& a) { a.shrink(kob_image_format_nv21); }, "skin_detector_detect_skin", 3,
       kob_err_not_supported},
  };
  const auto smoother = KOB_HANDLE(skin_smoothing);
  const picture input = face(rgba);
  const picture result = blank_like(input);
  test::log_capture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    run_arguments a = {*input, *result};
    c.spoil(a);
    EXPECT_EQ(kob_skin_smoothing_run(smoother.get(), &a.input, a.num_rois, a.rois, &a.result),
              c.code);
    const lines logged = log.take_errors();
    ASSERT_EQ(logged.size(), c.line_count);
    EXPECT_EQ(logged[0], exception_line(c.code, "", c.function));
  }
  // One comparison serves all the cases: they share the result buffer, so a byte written by any of
  // them would still be there.
  EXPECT_EQ(result.bytes(), blank_like(input).bytes());
}

TEST(SkinSmoothing, SurvivesEachFailedAllocation) {
  for (const kob_image_format format : {nv12, rgba}) {
    const picture input = face(format);
    const picture expected = smoothed(KOB_HANDLE(skin_smoothing).get(), input);
    test::fail_each_allocation([&](const test::heap_monitor& heap) {
      kob_skin_smoothing* smoother = nullptr;
      picture result = blank_like(input);
      kob_err outcome = kob_skin_smoothing_create(nullptr, &smoother);
      if (smoother) {
        outcome = kob_skin_smoothing_run(smoother, input.get(), 0, nullptr, result.get());
      }
      EXPECT_EQ(outcome, heap.has_failed() ? kob_err_nomem : kob_success);
      EXPECT_EQ(result.bytes(), (heap.has_failed() ? blank_like(input) : expected).bytes());
      if (smoother && heap.has_failed()) {
        // After running out of memory the same smoother must work again, without taking half-built
        // buffers for finished ones.
        EXPECT_EQ(smoothed(smoother, input).bytes(), expected.bytes());
      }
      kob_skin_smoothing_destroy(smoother);
    });
  }
}

TEST(SkinSmoothing, WorkMemoryFollowsTheFrameAndGoesWithAReset) {
  test::heap_monitor heap;
  const auto smoother = KOB_HANDLE(skin_smoothing);
  const size_t idle = heap.live_bytes();
  // The bounds are in bytes per pixel. 640 x 480 NV12 may keep 14 * 307200 = 4300800 bytes and 320
  // x 240 a quarter of that, so the buffers must shrink with the frame.
  const struct {
    int width, height;
    kob_image_format format;
    size_t bytes_per_pixel;
  } stream[] = {
      {640, 480, nv12, 14}, {640, 480, rgba, 18}, {320, 240, rgba, 18}, {320, 240, nv12, 14}};
  size_t largest_bound = 0;
  for (const auto& [width, height, format, bytes_per_pixel] : stream) {
    const picture frame(width, height, format);
    smoothed(smoother.get(), frame);
    const size_t kept = heap.live_bytes();
    smoothed(smoother.get(), frame);
    EXPECT_EQ(heap.live_bytes(), kept);
    const size_t bound = bytes_per_pixel * width * height;
    // The peak may stem from an earlier, larger frame, so it is held against the largest bound so
    // far.
    largest_bound = std::max(largest_bound, bound);
    EXPECT_LE(kept, bound);
    EXPECT_LE(heap.peak_bytes(), largest_bound);
  }
  EXPECT_EQ(kob_skin_smoothing_reset(smoother.get()), kob_success);
  // Equality with the idle level, not merely a drop, shows that reset gives back all the work
  // memory. The loop's frames are out of scope by here.
  EXPECT_EQ(heap.live_bytes(), idle);
}

}  // namespace
}  // namespace kob
