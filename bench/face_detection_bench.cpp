/*
 * Times face detection against OpenCV's cascades on one grey scene of 640x480. The scene, the
 * detector and the cascade are set up before timing starts, and both sides search the same pixels.
 */
#include <opencv2/objdetect.hpp>

#include "bench/comparison.h"
#include "kob/face_detection.h"
#include "tests/support/handle.h"

namespace kob::bench {
namespace {

using test::picture;

// Two people among other things.
picture scene() {
  // The portraits fill columns 0 to 319 and 384 to 639, so they do not overlap, and the second
  // ends exactly at the right and bottom edges.
  picture whole = picture::photo("coffee").resized(640, 480);
  whole.paste(picture::photo("astronaut").resized(320, 320), 0, 0);
  whole.paste(picture::photo("grace_hopper").resized(256, 300), 384, 180);
  return whole.converted(kob_image_format_gray);
}

// With the pyramid that kob builds for this size.
std::function<void()> opencv_cascade(const std::string& file, const picture& gray) {
  cv::CascadeClassifier cascade("/usr/share/opencv4/" + file);
  return [cascade, gray]() mutable {
    std::vector<cv::Rect> faces;
    // Windows start at 36 pixels and grow by a factor of 1.26, and a face needs 3 neighbouring
    // hits. The call is not const, hence the mutable lambda.
    cascade.detectMultiScale(as_mat(gray), faces, 1.26, 3, 0, {36, 36});
  };
}

std::function<void()> kob_detector(auto run, bool all_poses, const picture& gray) {
  const std::shared_ptr<kob_face_detection> detector = KOB_HANDLE(face_detection);
  kob_face_detection_parameters parameters;
  // Fetched first so that the other parameters keep their defaults when the two ranges are set to
  // zero for a single pose.
  checked(kob_face_detection_get_parameters(detector.get(), &parameters));
  if (!all_poses) parameters.rip_range = parameters.rop_range = 0;
  checked(kob_face_detection_set_parameters(detector.get(), &parameters));
  return [=] {
    std::array<kob_face_detection_result, 32> faces;
    checked(run(detector.get(), gray.get(), faces.data(), faces.size()));
  };
}

template <auto Run, bool AllPoses>
auto against(const std::string& cascade_file) {
  // Returns the preparation rather than doing it, so the scene is built when the comparison runs.
  return [=] {
    const picture gray = scene();
    return contenders{kob_detector(Run, AllPoses, gray), opencv_cascade(cascade_file, gray)};
  };
}

constexpr const char* haar = "haarcascades/haarcascade_frontalface_alt2.xml";
constexpr const char* lbp = "lbpcascades/lbpcascade_frontalface.xml";

const comparison comparisons[] = {
    {"Faces, 27 poses, 640x480", "OpenCV Haar alt2, 1 pose",
     against<kob_face_detection_run_in_image, true>(haar)},
    {"Faces, 1 pose, 640x480", "OpenCV LBP cascade",
     against<kob_face_detection_run_in_image, false>(lbp)},
    {"Faces in preview, 640x480", "OpenCV LBP cascade",
     against<kob_face_detection_run_in_preview, true>(lbp)},
};

}  // namespace
}  // namespace kob::bench
