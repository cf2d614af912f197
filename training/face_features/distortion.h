// Other photos that a face might have given.
#pragma once

#include "training/face_features/annotated_faces.h"

namespace kob::training {

struct framing {
  cv::Rect2f view;         // in eye distances from the point between the eyes
  float min_eye_distance;  // pixels
  float max_eye_distance;
  float roll;  // standard deviation, degrees
};

// The face, and its annotations with it, at another size, roll, proportion, light, sharpness and
// noise; mirrored every other time.
annotated_face distorted(const annotated_face& face, const framing& frame, cv::RNG& random);

// The same face moved by an affine map onto a picture of that size.
annotated_face transformed(const annotated_face& face, const cv::Matx23f& map, cv::Size size);

cv::Point2f gaussian_offset(float deviation, cv::RNG& random);

// A generator for one of many draws, so that no result depends on the number of threads.
cv::RNG generator_for(unsigned seed, size_t draw);

// Faces from several lists, each list with its own chance.
class face_mix {
 public:
  face_mix& add(face_list faces, float chance);
  const annotated_face& draw(cv::RNG& random) const;

 private:
  std::vector<std::pair<face_list, float>> lists_;
  float total_chance_ = 0;
};

}  // namespace kob::training
