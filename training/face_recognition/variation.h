// More pictures of a face than were taken, and the regions that callers would give for them.
#pragma once

#include <opencv2/core.hpp>

#include "module/engines/face_recognition/face_region.h"
#include "module/engines/face_recognition/point.h"

namespace kob::training {

// The stream for one sample of a run, whichever thread makes it.
cv::RNG random_stream(unsigned seed, uint64_t sample);

// A square picture of `side` pixels, with the edges of `gray` repeated around it.
cv::Mat warped(const cv::Mat& gray, const face_recognition::similarity_transform& move, int side);

// Turns and scales about `from`, which lands in the middle of a picture of `side` pixels.
face_recognition::similarity_transform centring(face_recognition::point from, int side,
                                                double degrees, double scale);

struct eye_pair {
  face_recognition::point left;
  face_recognition::point right;
};

// The square that the face detector puts around a face.
struct face_box {
  face_recognition::point centre;
  double side;
  double roll;  // degrees
};

face_box expected_box(const eye_pair& eyes, face_recognition::point mouth);

// What the engine receives for a face from the eye detector and from the face detector, each with
// its usual errors times `error_scale`.
face_recognition::face_region simulate_eye_region(const eye_pair& eyes, const cv::Mat& gray,
                                                  double error_scale, cv::RNG& random);
face_recognition::face_region simulate_detection(const face_box& face, const cv::Mat& gray,
                                                 double error_scale, cv::RNG& random);

}  // namespace kob::training
