// What the four families refuse, and how they bear a lack of memory.
#include "kob/kob.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/handle.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture.h"

namespace kob {
namespace {

using test::exception_line;
using test::lines;

constexpr kob_err invalid = kob_err_invalid_argument;
// Face and eyes lie inside the 32 by 32 images used below, and the eyes are 12 pixels apart,
// enough for the blink detector to accept them.
constexpr kob_rect face = {4, 4, 28, 28};
constexpr kob_point left = {10, 12};
constexpr kob_point right = {22, 12};

// Each family, with a run that takes the handle and the image.
#define KOB_FAMILY(name, core_function, core_member, ...)                                 \
  struct name {                                                                           \
    using handle = kob_##name##_detection;                                                \
    static constexpr const char* prefix = "kob_" #name "_detection";                      \
    static constexpr const char* core = #core_function;                                   \
    static constexpr const char* core_call =                                              \
        "from " #core_function "(self_config, &self->" #core_member ")";                  \
    static constexpr auto get_default_config = kob_##name##_detection_get_default_config; \
    static constexpr auto create = kob_##name##_detection_create;                         \
    static constexpr auto destroy = kob_##name##_detection_destroy;                       \
    static constexpr auto reset = kob_##name##_detection_reset;                           \
    static kob_err run(handle* self, const kob_image* image) {                            \
      kob_##name##_detection_result result;                                               \
      return __VA_ARGS__;                                                                 \
    }                                                                                     \
  }

// The commas in the run expression are why the macro takes it as variadic arguments. The core
// function and member are turned into text for the expected log lines, so they have to be spelled
// as in the library's own call.
KOB_FAMILY(eye, create_face_feature_detector, ffd,
           kob_eye_detection_run(self, image, &face, 0, &result));
// Shares its core function and member with the eye family, so both expect the same core messages.
KOB_FAMILY(mouth, create_face_feature_detector, ffd,
           kob_mouth_detection_run(self, image, &face, 0, &result));
KOB_FAMILY(blink, create_blink_detector, bd_core,
           kob_blink_detection_run(self, image, &left, &right, &result));
// Goes through the preview call, so the shared tests also cover the state kept for a tracked face.
KOB_FAMILY(smile, create_smile_detection_core, sd_core,
           kob_smile_detection_run_in_preview(self, image, &left, &right, 1, &result));

// Empty, because each test makes its own handle: some need a special config, others a failing
// heap.
template <typename Family>
class Handles : public testing::Test {};
using families = testing::Types<eye, mouth, blink, smile>;
// The empty last argument fills the macro's variadic part, which some compilers warn about when it
// is left out.
TYPED_TEST_SUITE(Handles, families, );

TYPED_TEST(Handles, KeepTheCallersVersionAndRefuseAnotherOrAnAcceleration) {
  kob_config config;
  ASSERT_EQ(TypeParam::get_default_config(&config), kob_success);
  // The revision may differ from the default and is reported back as the caller gave it, whereas a
  // different patch number is refused below.
  config.version.revision = 7;
  const auto made = test::make_handle(TypeParam::create, TypeParam::destroy, &config);
  EXPECT_EQ(made->version.revision, 7);

  // Two copies with one flaw each, so neither refusal can hide the other.
  std::array refused = {config, config};
  refused[0].version.patch = 0;
  refused[1].acceleration.enable_gpu = kob_true;
  test::log_capture log;
  for (kob_config& other : refused) {
    // This handler would swallow the messages. The lines expected below arrive only if a refused
    // config leaves the current one in place.
    other.log.error = [](const char*, va_list) { return 0; };  // must not be installed
    // Starts as a live handle to show that a failed create sets the output to null. The handle
    // remains owned by made.
    typename TypeParam::handle* out = made.get();
    EXPECT_EQ(TypeParam::create(&other, &out), kob_err_not_supported);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(log.take_errors(),
              (lines{exception_line(kob_err_not_supported, "", TypeParam::core),
                     exception_line(kob_err_not_supported, TypeParam::core_call,
                                    std::string(TypeParam::prefix) + "_create")}));
  }
}

TYPED_TEST(Handles, RefuseNullAndUnsoundImages) {
  const auto made = test::make_handle(TypeParam::create, TypeParam::destroy);
  const std::string prefix = TypeParam::prefix;
  test::picture image(32, 32, kob_image_format_gray);
  test::log_capture log;
  // Destroying null is allowed and silent: the log read below holds only the lines of the two
  // calls that follow.
  TypeParam::destroy(nullptr);
  EXPECT_EQ(TypeParam::create(nullptr, nullptr), invalid);
  EXPECT_EQ(TypeParam::reset(nullptr), invalid);
  EXPECT_EQ(log.take_errors(), (lines{exception_line(invalid, "", prefix + "_create"),
                                      exception_line(invalid, "", prefix + "_reset")}));
  EXPECT_EQ(TypeParam::run(nullptr, image.get()), invalid);
  EXPECT_EQ(TypeParam::run(made.get(), nullptr), invalid);
  // Claims one row more than the buffer was made for, so reading it would run past the end.
  image->height = 33;
  EXPECT_EQ(TypeParam::run(made.get(), image.get()), invalid);
  // Restores the height, so that the unknown format is the only flaw left and its own code comes
  // back.
  image->height = 32;
  image->format = 9;
  EXPECT_EQ(TypeParam::run(made.get(), image.get()), kob_err_not_supported);
}

TYPED_TEST(Handles, StayUnderAMegabyteAndReportEachFailedAllocation) {
  // The rgba32 image has to be converted to gray, which brings the conversion's memory into the
  // run as well.
  const test::picture image(32, 32, kob_image_format_rgba32);
  test::fail_each_allocation([&](test::heap_monitor& heap) {
    typename TypeParam::handle* self = nullptr;
    kob_err outcome = TypeParam::create(nullptr, &self);
    // Runs only on a handle that was made, so the outcome is that of the first step to fail. Both
    // steps report a lack of memory with the same code.
    if (outcome == kob_success) outcome = TypeParam::run(self, image.get());
    EXPECT_EQ(outcome, heap.has_failed() ? kob_err_nomem : kob_success);
    // A handle that exists although an allocation failed means that the run was hit. The same
    // handle must then work without a reset.
    if (self && heap.has_failed()) {
      EXPECT_EQ(TypeParam::run(self, image.get()), kob_success);
    }
    EXPECT_LT(heap.peak_bytes(), 1'000'000u);
    // Reached with a null handle as well, when creation was the step that failed.
    TypeParam::destroy(self);
  });
}

TEST(BlinkDetection, RefusesThresholdsOutOfRangeAndEyesTooClose) {
  const auto self = KOB_HANDLE(blink_detection);
  const test::picture image(32, 32, kob_image_format_gray);
  test::log_capture log;
  // Both ends of the scale are refused. The value is read back into the same variable, so the 50
  // has to come from the handle, which kept its default.
  for (kob_blink_detection_parameters parameters : {kob_blink_detection_parameters{0}, {100}}) {
    EXPECT_EQ(kob_blink_detection_set_parameters(self.get(), &parameters), invalid);
    EXPECT_EQ(log.take_errors(),
              lines{exception_line(invalid, "", "kob_blink_detection_set_parameters")});
    EXPECT_EQ(kob_blink_detection_get_parameters(self.get(), &parameters), kob_success);
    EXPECT_EQ(parameters.threshold, 50);
  }
  // Three pixels between the eyes is too little. The image and both pointers are valid, so this is
  // reported as an invalid status and not as an invalid argument.
  const kob_point near = {left.x + 3, left.y};
  // The 77 is a marker: finding it afterwards shows that a failed run does not touch the result.
  kob_blink_detection_result result = {.left_score = 77};
  EXPECT_EQ(kob_blink_detection_run(self.get(), image.get(), &left, &near, &result),
            kob_err_invalid_status);
  EXPECT_EQ(result.left_score, 77);
  EXPECT_EQ(log.take_errors(),
            lines{exception_line(kob_err_invalid_status,
                                 "from blink_detection_core_run(self->bd_core, gray_image, "
                                 "left_eye, right_eye, BlinkD_OP_Avg5)",
                                 "kob_blink_detection_run")});
}

TEST(SmileDetection, RefusesAThresholdOfZeroANegativeIdAndAnImageWithoutPixels) {
  const auto self = KOB_HANDLE(smile_detection);
  // The fields not named are zero, so the image has a size and a format but no data.
  const kob_image image = {.width = 8, .height = 8, .format = kob_image_format_yuy2};
  kob_smile_detection_parameters parameters = {0};
  kob_smile_detection_result result;
  test::log_capture log;
  EXPECT_EQ(kob_smile_detection_set_parameters(self.get(), &parameters), invalid);
  // The negative id is refused before the image is looked at: this call leaves a single line, with
  // none from the conversion.
  EXPECT_EQ(kob_smile_detection_run_in_preview(self.get(), &image, &left, &right, -1, &result),
            invalid);
  EXPECT_EQ(kob_smile_detection_run_in_image(self.get(), &image, &left, &right, &result), invalid);
  // The last call adds three lines, from the conversion outwards, as each level reports the error
  // that it passes on.
  EXPECT_EQ(log.take_errors(),
            (lines{exception_line(invalid, "", "kob_smile_detection_set_parameters"),
                   exception_line(invalid, "", "kob_smile_detection_run_in_preview"),
                   exception_line(invalid, "from kob_image_sample_gray(dst_buffer, src, 1)",
                                  "convert_to_gray_or_use_as_is"),
                   exception_line(
                       invalid,
                       "from convert_to_gray_or_use_as_is(image, &gray_image, &gray_image_buffer)",
                       "kob_smile_detection_run_in_image")}));
  // The refused zero was not stored, so the handle still answers with its default threshold.
  EXPECT_EQ(kob_smile_detection_get_parameters(self.get(), &parameters), kob_success);
  EXPECT_EQ(parameters.threshold, 48);
}

}  // namespace
}  // namespace kob
