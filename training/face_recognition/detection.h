#pragma once

#include <opencv2/core.hpp>
#include <optional>

#include "module/engines/face_recognition/face_region.h"

namespace kob::training {

// What the library's face detector reports for the face in the middle of a picture, if it finds it.
// Safe to call from several threads.
std::optional<face_recognition::face_region> detect_middle_face(const cv::Mat& gray);

}  // namespace kob::training
