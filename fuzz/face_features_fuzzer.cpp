// Eye, mouth, blink and smile detection.
#include "fuzz/input.h"
#include "kob/kob.h"
#include "tests/support/handle.h"

using namespace kob;

namespace {

constexpr int side = 160;

bool is_score(int32_t value) { return value >= 0 && value <= 100; }

void locate_points(fuzz::input& in, const kob_image& image) {
  // These two handles are shared by all inputs, unlike those for blink and smile, which get
  // parameters here and are made anew for each input.
  static const auto eye_detection = KOB_HANDLE(eye_detection);
  static const auto mouth_detection = KOB_HANDLE(mouth_detection);
  // Drawn for the largest picture, so the box can overhang a smaller one.
  const kob_rect face = in.rect(side, side);
  const int32_t angle = in.around(-180, 180);
  kob_eye_detection_result eyes{};
  kob_mouth_detection_result mouth{};
  // The outcome may be an error, as the record can be wrong. What counts is that both detectors,
  // given the same arguments, return the same one.
  const kob_err outcome = kob_eye_detection_run(eye_detection.get(), &image, &face, angle, &eyes);
  fuzz::require(kob_mouth_detection_run(mouth_detection.get(), &image, &face, angle, &mouth) ==
                outcome);
  fuzz::require(eyes.confidence >= -9 && mouth.confidence >= -9);
}

void score_blink(fuzz::input& in, kob_blink_detection* detection, const kob_image& image) {
  const kob_blink_detection_parameters parameters = {in.around(1, 99)};
  kob_blink_detection_set_parameters(detection, &parameters);
  const kob_point left = in.point(side, side);
  const kob_point right = in.point(side, side);
  // Starts at zero, so a call that fails without writing to it still passes the check of the
  // range.
  kob_blink_detection_result result{};
  kob_blink_detection_run(detection, &image, &left, &right, &result);
  fuzz::require(is_score(result.left_score) && is_score(result.right_score));
}

void score_smile(fuzz::input& in, kob_smile_detection* detection, const kob_image& image) {
  const kob_smile_detection_parameters parameters = {in.around(1, 100)};
  kob_smile_detection_set_parameters(detection, &parameters);
  const kob_point left = in.point(side, side);
  const kob_point right = in.point(side, side);
  kob_smile_detection_result result{};
  if (in.one_in(4)) {
    kob_smile_detection_run_in_image(detection, &image, &left, &right, &result);
  } else {
    kob_smile_detection_run_in_preview(detection, &image, &left, &right, in.around(0, 40), &result);
  }
  // A smile with a score of 0 is a contradiction, whatever the parameters.
  fuzz::require(is_score(result.score) && (!result.is_smiling || result.score > 0));
  if (in.one_in(16)) kob_smile_detection_reset(detection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  const auto blink = KOB_HANDLE(blink_detection);
  const auto smile = KOB_HANDLE(smile_detection);
  test::picture picture = in.picture(side);
  // Needs no limit on calls, since every pass draws at least one byte.
  while (!in.exhausted()) {
    const kob_image image = in.record_of(picture);
    switch (in.between(0, 3)) {
      case 0: locate_points(in, image); break;
      case 1: score_blink(in, blink.get(), image); break;
      case 2: score_smile(in, smile.get(), image); break;
      // After this, image still describes the old picture and must not be used; the next pass
      // takes a new record.
      default: picture = in.picture(side);
    }
  }
  return 0;
}
