// The faces with hand-placed points, reduced from 68 points to the library's 27 landmarks.
#pragma once

#include "module/engines/face_recognition/landmarks/landmark_model.h"
#include "training/common/files.h"
#include "training/face_recognition/variation.h"

namespace kob::training {

struct labelled_face {
  cv::Mat gray;
  face_recognition::face_shape shape;
  std::string source;
  float yaw;  // degrees, positive when the nose points to the image's right; NaN when unknown
};

// `split` is "train" or "test". Faces with a hidden landmark are left out.
std::vector<labelled_face> read_labelled_faces(const fs::path& data, const std::string& split);

face_recognition::face_model_3d read_face_model_3d(const fs::path& data);

inline constexpr int mouth_centre = 22;  // the landmark

eye_pair eyes_of(const face_recognition::face_shape& shape);

labelled_face mirrored(const labelled_face& face);

// The mean distance between like landmarks, in distances between the true eye centres.
double landmark_error(const face_recognition::face_shape& truth,
                      const face_recognition::face_shape& found);

}  // namespace kob::training
