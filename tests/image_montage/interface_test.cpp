/*
 * Drives the public montage functions from creation to destruction and checks return codes, logged
 * lines and result bytes together. The fixture loads a main and a sub image and keeps the bytes of
 * one successful run; later tests repeat that run to show that a refused call has changed nothing.
 * Loading both images has to precede a run, while the search margin is a separate setting that
 * outlives a reset. Failures inside the engine log their cause first and then the line of the
 * public function.
 */
#include <functional>

#include "kob/image_montage.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/handle.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture.h"

namespace kob {
namespace {

using test::exception_line;
using test::lines;
using test::picture;

constexpr kob_image_format rgba = kob_image_format_rgba32;
constexpr kob_err invalid_argument = kob_err_invalid_argument;
constexpr kob_err invalid_status = kob_err_invalid_status;

// Edges are inclusive, so 59 is the last column of the 60-pixel-wide main image. The second object
// touches row 0, which leaves no room for a seam above it.
constexpr kob_rect objects[] = {{15, 12, 44, 35}, {46, 0, 59, 20}};

std::string run_line(kob_err code) {
  return exception_line(code,
                        "from image_montage_run(self->image_montage, idx_on_main, idx_on_sub, "
                        "self->internal_results)",
                        "kob_image_montage_run");
}

std::string copy_line(kob_err code) {
  return exception_line(code, "from copy_result(self->internal_results, result)",
                        "kob_image_montage_run");
}

// A handle with both images loaded.
class MontageInterface : public testing::Test {
 protected:
  // The members exist before this body runs, so the log already captures whatever the loading and
  // the first run report.
  MontageInterface() {
    EXPECT_EQ(load(montage.get()), kob_success);
    expected = run();
  }

  // It takes the handle as an argument so that the memory test can load one of its own. The first
  // failure is returned and the sub image is then not attempted.
  kob_err load(kob_image_montage* handle) const {
    const kob_err code = kob_image_montage_set_main_image(handle, main_image.get(), objects, 2);
    return code != kob_success
               ? code
               : kob_image_montage_set_sub_image(handle, sub_image.get(), objects, 2);
  }

  void set_margin(int32_t margin) const {
    const kob_image_montage_parameters parameters = {margin};
    EXPECT_EQ(kob_image_montage_set_parameters(montage.get(), &parameters), kob_success);
  }

  std::vector<uint8_t> run() const {
    // The run writes into a copy, so the blank picture stays available for comparison.
    picture result = blank;
    EXPECT_EQ(kob_image_montage_run(montage.get(), 0, 0, result.get()), kob_success);
    return result.bytes();
  }

  void expect_refused_run(int idx_on_main, int idx_on_sub, kob_err code, const char* line) {
    picture result = blank;
    EXPECT_EQ(kob_image_montage_run(montage.get(), idx_on_main, idx_on_sub, result.get()), code);
    // Taking the errors also empties the log, so each comparison covers just the lines since the
    // previous one.
    EXPECT_EQ(log.take_errors(), (lines{line, run_line(code)}));
    EXPECT_EQ(result.bytes(), blank.bytes());
  }

  const picture main_image = picture::noise(60, 50, rgba, 7, 1);
  const picture sub_image = picture::noise(64, 48, rgba, 0, 2);
  const picture blank{60, 50, rgba, 7};
  const test::handle<kob_image_montage> montage = KOB_HANDLE(image_montage);
  std::vector<uint8_t> expected;
  test::log_capture log;
};

TEST_F(MontageInterface, CreateRefusesAnotherVersionAndTheGpu) {
  kob_config config;
  ASSERT_EQ(kob_image_montage_get_default_config(&config), kob_success);
  EXPECT_STREQ(montage->version.description, "KOB 1.0.1-0 - Image Montage 1.0.0");
  // The copy is made before the GPU is enabled, so each of the two configurations has a single
  // reason to be refused.
  kob_config newer = config;
  newer.version.minor = 1;
  config.acceleration.enable_gpu = kob_true;
  for (const kob_config& refused : {newer, config}) {
    // The variable starts with a valid address, so finding it null afterwards proves that a failed
    // creation clears it. The fixture still owns the handle itself.
    kob_image_montage* handle = montage.get();
    EXPECT_EQ(kob_image_montage_create(&refused, &handle), kob_err_not_supported);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(
        log.take_errors(),
        (lines{exception_line(kob_err_not_supported, "", "create_image_montage"),
               exception_line(kob_err_not_supported,
                              "from create_image_montage(engine_config, &self->image_montage)",
                              "kob_image_montage_create")}));
  }
}

TEST_F(MontageInterface, RefusesMissingArguments) {
  kob_image_montage* const h = montage.get();
  picture result = blank;
  kob_image sizeless = *main_image;
  sizeless.size = 0;
  const std::pair<std::string, std::function<kob_err()>> calls[] = {
      {"create", [] { return kob_image_montage_create(nullptr, nullptr); }},
      {"reset", [] { return kob_image_montage_reset(nullptr); }},
      {"get_parameters", [&] { return kob_image_montage_get_parameters(h, nullptr); }},
      {"set_parameters", [&] { return kob_image_montage_set_parameters(h, nullptr); }},
      {"set_main_image", [&] { return kob_image_montage_set_main_image(h, nullptr, objects, 1); }},
      {"set_main_image",
       [&] { return kob_image_montage_set_main_image(h, &sizeless, objects, 1); }},
      {"set_sub_image",
       [&] { return kob_image_montage_set_sub_image(h, blank.get(), nullptr, 1); }},
      {"set_sub_image",
       [&] { return kob_image_montage_set_sub_image(h, blank.get(), objects, 0); }},
      {"run", [&] { return kob_image_montage_run(h, 0, 0, nullptr); }},
      {"run", [&] { return kob_image_montage_run(h, -1, 0, result.get()); }},
      {"run", [&] { return kob_image_montage_run(h, 0, -1, result.get()); }},
  };
  for (const auto& [name, call] : calls) {
    EXPECT_EQ(call(), invalid_argument) << name;
    EXPECT_EQ(log.take_errors(),
              lines{exception_line(invalid_argument, "", "kob_image_montage_" + name)});
  }
  // Destroying nothing is allowed and must simply return.
  kob_image_montage_destroy(nullptr);
}

TEST_F(MontageInterface, ARefusedImageKeepsTheEarlierOne) {
  const picture nv12(60, 50, kob_image_format_nv12);
  EXPECT_EQ(kob_image_montage_set_main_image(montage.get(), nv12.get(), objects, 1),
            kob_err_not_supported);
  EXPECT_EQ(log.take_errors(),
            (lines{"# Current version of Blender doesnt support this input image format",
                   exception_line(kob_err_not_supported, "from check_format(main_img)",
                                  "kob_image_montage_set_main_image")}));

  kob_image truncated = *blank;
  // One byte short of what its rows need is enough for a refusal.
  --truncated.size;
  EXPECT_EQ(kob_image_montage_set_main_image(montage.get(), &truncated, objects, 1),
            invalid_argument);
  // The lines are dropped so that the next comparison starts with an empty log.
  log.take_errors();

  for (const kob_rect bad : {kob_rect{-1, 5, 20, 20},
                             {5, -1, 20, 20},
                             {5, 5, 60, 20},
                             {5, 5, 20, 50},
                             {21, 5, 20, 20},
                             {5, 21, 20, 20}}) {
    // The faulty rectangle comes second, so the whole list has to be checked before the earlier
    // image is given up. The faults are, in turn, a negative left and top, a right and bottom one
    // past the image, and edges in the wrong order.
    const kob_rect list[] = {objects[0], bad};
    EXPECT_EQ(kob_image_montage_set_sub_image(montage.get(), blank.get(), list, 2),
              invalid_argument);
    EXPECT_EQ(log.take_errors(),
              lines{exception_line(
                  invalid_argument,
                  "from image_montage_set_sub_image(self->image_montage, sub_img->data, "
                  "sub_img->width, sub_img->height, sub_img->stride, sub_img->size, objects, "
                  "num_objects)",
                  "kob_image_montage_set_sub_image")});
  }
  // The blank picture was offered in each refused call, so the bytes would differ had one of them
  // replaced an image.
  EXPECT_EQ(run(), expected);
}

TEST_F(MontageInterface, ARefusedRunLeavesTheResultAndTheHandleAlone) {
  const char* no_seam = "### Error: BoundaryCut(-6)\n";
  expect_refused_run(2, 0, invalid_argument, "### Invalid index argument");
  expect_refused_run(0, 2, invalid_argument, "### Invalid index argument");
  expect_refused_run(1, 0, invalid_status, no_seam);  // on the top edge
  // These margins are accepted when they are set and fail just at the run. The smallest integer is
  // among them because arithmetic on it overflows easily.
  for (const int32_t margin : {4, 0, -10, -200, INT32_MIN}) {
    set_margin(margin);
    expect_refused_run(0, 0, invalid_status, no_seam);
  }
  set_margin(montage->default_search_margin);
  // One good run after all the refusals shows that none of them left anything behind in the
  // handle.
  EXPECT_EQ(run(), expected);
}

TEST_F(MontageInterface, TheLargestMarginSearchesTheWholeImage) {
  // A margin of 1000 already exceeds both images, so a larger one must change nothing, nor may it
  // overflow when added to a coordinate.
  set_margin(1000);
  const std::vector<uint8_t> whole = run();
  set_margin(INT32_MAX);
  EXPECT_EQ(run(), whole);
  // The default margin gives other bytes, which shows that the setting has an effect at all.
  EXPECT_NE(whole, expected);
}

TEST_F(MontageInterface, ResetForgetsTheImagesButNotTheMargin) {
  set_margin(35);
  EXPECT_EQ(kob_image_montage_reset(montage.get()), kob_success);
  // The main image is checked before the sub image, so with both gone it is the one reported.
  expect_refused_run(0, 0, invalid_status, "### No main image has been loaded.");
  kob_image_montage_set_main_image(montage.get(), main_image.get(), objects, 1);
  expect_refused_run(0, 0, invalid_status, "### No sub image has been loaded.");

  // The structure starts at zero, so the 35 can come just from the handle.
  kob_image_montage_parameters parameters = {};
  EXPECT_EQ(kob_image_montage_get_parameters(montage.get(), &parameters), kob_success);
  EXPECT_EQ(parameters.search_margin, 35);
}

TEST_F(MontageInterface, TheResultNeedsABufferThatIsNotKnownToBeShort) {
  picture pixels = blank;
  // A size other than 0 is taken as the capacity of the buffer and checked. The remaining fields
  // are zero and must stay so after the refusal.
  kob_image result = {.data = pixels->data, .size = blank->size - 1};
  EXPECT_EQ(kob_image_montage_run(montage.get(), 0, 0, &result), invalid_argument);
  EXPECT_EQ(log.take_errors(), lines{copy_line(invalid_argument)});
  EXPECT_EQ(result.width, 0);
  EXPECT_EQ(pixels.bytes(), blank.bytes());

  // Zero means that the capacity is unknown: nothing is checked, and the caller has to provide
  // enough room. The run then fills in the whole header.
  result.size = 0;
  EXPECT_EQ(kob_image_montage_run(montage.get(), 0, 0, &result), kob_success);
  EXPECT_TRUE(is_same_view(result, *pixels));
  EXPECT_EQ(pixels.bytes(), expected);

  // The header still holds the values of the successful run, so the zeros checked below show that
  // this failure clears them. The bitwise or is 0 just when both fields are.
  result.data = nullptr;
  EXPECT_EQ(kob_image_montage_run(montage.get(), 0, 0, &result), kob_err_nomem);
  EXPECT_EQ(log.take_errors(), lines{copy_line(kob_err_nomem)});
  EXPECT_EQ(result.width | result.size, 0);
}

TEST_F(MontageInterface, OnlyTheRowsOfAnOversizedImageAreCopied) {
  kob_image oversized = *main_image;
  oversized.size += 1000;
  oversized.rotation = 90;
  ASSERT_EQ(kob_image_montage_set_main_image(montage.get(), &oversized, objects, 2), kob_success);

  std::vector<uint8_t> pixels(oversized.size, 7);
  // Without a size the buffer is not checked, so it is allocated as large as the main image claims
  // to be.
  kob_image result = {.data = pixels.data()};
  EXPECT_EQ(kob_image_montage_run(montage.get(), 0, 0, &result), kob_success);
  // The result reports the full size and the rotation of the main image, although fewer bytes were
  // copied.
  EXPECT_EQ(result.size, oversized.size);
  EXPECT_EQ(result.rotation, 90);
  // The last 1000 bytes must still hold the 7 they were filled with.
  expected.resize(pixels.size(), 7);
  EXPECT_EQ(pixels, expected);
}

TEST_F(MontageInterface, LackOfMemoryIsReportedAndPasses) {
  test::fail_each_allocation([&](const test::heap_monitor& heap) {
    kob_image_montage* handle = nullptr;
    picture result = blank;
    // Each step runs only if the one before succeeded, so `code` ends up as that of the first
    // failure.
    kob_err code = kob_image_montage_create(nullptr, &handle);
    if (code == kob_success) code = load(handle);
    if (code == kob_success) code = kob_image_montage_run(handle, 0, 0, result.get());
    if (heap.has_failed()) {
      // A shortage while cutting or blending surfaces as an invalid status, the same code as for a
      // seam that cannot be found.
      EXPECT_TRUE(code == kob_err_nomem || code == invalid_status) << code;
      EXPECT_EQ(result.bytes(), blank.bytes());
    } else {
      EXPECT_EQ(code, kob_success);
    }
    // When creation itself failed there is nothing to retry or destroy.
    if (!handle) return;
    if (heap.has_failed()) {
      // The same handle must work again once memory is back. Loading both images anew covers a
      // failure at any of the earlier steps.
      EXPECT_EQ(load(handle), kob_success);
      EXPECT_EQ(kob_image_montage_run(handle, 0, 0, result.get()), kob_success);
    }
    EXPECT_EQ(result.bytes(), expected);
    kob_image_montage_destroy(handle);
  });
  const lines logged = log.take_errors();
  // Both lines must occur at least once, which proves that the failures reached the inside of both
  // stages and not just the calls around them.
  for (const char* line : {"### Error: BoundaryCut(-6)\n", "### Error: Blending(-6)\n"}) {
    EXPECT_GT(std::ranges::count(logged, line), 0) << line;
  }
}

}  // namespace
}  // namespace kob
