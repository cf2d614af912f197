/*
 * Runs the library's face detector on a gray picture and returns the first reported face whose
 * centre lies close enough to the picture's own.
 */
#include "training/face_recognition/detection.h"

#include <array>

#include "kob/face_detection.h"
#include "tests/support/handle.h"
#include "training/common/images.h"

namespace kob::training {
namespace {

test::handle<kob_face_detection> make_detector() {
  auto detector = KOB_HANDLE(face_detection);
  kob_face_detection_parameters parameters;
  kob_face_detection_get_parameters(detector.get(), &parameters);
  parameters.min_face_ratio = 0.25f;
  parameters.rip_range = 60;
  kob_face_detection_set_parameters(detector.get(), &parameters);
  return detector;
}

}  // namespace

std::optional<face_recognition::face_region> detect_middle_face(const cv::Mat& gray) {
  // Each thread makes its own detector on its first call and keeps it, so concurrent calls share
  // no handle.
  thread_local const auto detector = make_detector();
  std::array<kob_face_detection_result, 8> faces;
  const kob_image image = as_image(gray);
  const int count =
      kob_face_detection_run_in_image(detector.get(), &image, faces.data(), faces.size());
  // A negative count is taken as 0, since first() needs a length within the array.
  for (const kob_face_detection_result& face : std::span(faces).first(std::max(count, 0))) {
    const kob_point centre = rect_centre(face.rect);
    // The limit is a third of the face's width: a face 90 pixels wide must have its centre less
    // than 30 from the middle.
    if (std::hypot(centre.x - gray.cols / 2, centre.y - gray.rows / 2) <
        rect_width(face.rect) / 3.0) {
      return {{face.rect, face.rip_angle}};
    }
  }
  return std::nullopt;
}

}  // namespace kob::training
