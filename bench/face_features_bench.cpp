/*
 * Times four kob detectors in a row on one portrait, against OpenCV looking for the eyes alone.
 * Handles, cascade and pictures are made in advance, so the timed part is detection.
 */
#include <opencv2/objdetect.hpp>

#include "bench/comparison.h"
#include "kob/kob.h"
#include "tests/support/handle.h"

namespace kob::bench {
namespace {

using test::picture;

// Left, top, right and bottom: a square of 190 pixels, which is scaled to 128 for the peer.
constexpr kob_rect face = {174, 125, 364, 315};  // of the portrait

std::function<void()> all_four(const picture& gray) {
  const std::shared_ptr<kob_eye_detection> eye = KOB_HANDLE(eye_detection);
  const std::shared_ptr<kob_mouth_detection> mouth = KOB_HANDLE(mouth_detection);
  const std::shared_ptr<kob_blink_detection> blink = KOB_HANDLE(blink_detection);
  const std::shared_ptr<kob_smile_detection> smile = KOB_HANDLE(smile_detection);
  return [=] {
    kob_eye_detection_result eyes;
    kob_mouth_detection_result lips;
    kob_blink_detection_result blinks;
    kob_smile_detection_result smiles;
    checked(kob_eye_detection_run(eye.get(), gray.get(), &face, 0, &eyes));
    checked(kob_mouth_detection_run(mouth.get(), gray.get(), &face, 0, &lips));
    // The eyes must be found first, since blink and smile detection start from these two points.
    // The binding goes by the order of the fields, not by their names.
    const auto& [left, right, confidence] = eyes;
    checked(kob_blink_detection_run(blink.get(), gray.get(), &left, &right, &blinks));
    checked(kob_smile_detection_run_in_image(smile.get(), gray.get(), &left, &right, &smiles));
  };
}

// Gets the face already cut out, so it has no need to search the whole portrait.
std::function<void()> opencv_eyes(const picture& crop) {
  cv::CascadeClassifier cascade("/usr/share/opencv4/haarcascades/haarcascade_eye.xml");
  return [cascade, crop]() mutable {
    std::vector<cv::Rect> eyes;
    cascade.detectMultiScale(as_mat(crop), eyes, 1.1);
  };
}

const comparison one_face(
    "Eyes, mouth, blink and smile of a face", "OpenCV Haar eyes, 128x128", [] {
      const picture gray = picture::photo("grace_hopper").converted(kob_image_format_gray);
      return contenders{all_four(gray), opencv_eyes(gray.cropped(face).resized(128, 128))};
    });

}  // namespace
}  // namespace kob::bench
