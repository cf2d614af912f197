#pragma once

#include "module/engines/face_recognition/landmarks/face_shape.h"

namespace kob::face_recognition {

// How the 3-D face model is moved to be seen as the landmarks. Good for small rotations.
struct head_pose {
  float rx;  // pitch in radians, positive when the face looks down
  float ry;  // yaw, positive when it looks to the image's left
  float rz;  // roll, clockwise
  float tx;  // in distances between the outer eye corners
  float ty;
  float tz;
};

// For a shape in an image of that size. Landmarks left of the image do not count, and the pose is
// all zero when the rest do not determine it.
head_pose fld_estimate_head_pose(const face_shape& shape, int width, int height);

}  // namespace kob::face_recognition
