// The stored forms of the landmark models, all little-endian 32-bit floats.
#pragma once

#include <span>

#include "module/engines/face_recognition/landmarks/patch_features.h"

namespace kob::face_recognition {

inline constexpr int stage_count = 6;

// One coordinate's move, in crop pixels, as a linear function of the features.
struct regression_row {
  float bias;
  patch_features weights;
};

// Row 2i moves the x of landmark i, and row 2i + 1 its y.
using regression_stage = std::array<regression_row, 2 * landmark_count>;
using regression_model = std::array<regression_stage, stage_count>;

struct stored_shape {
  face_shape landmarks;
  std::array<point, 78 - landmark_count> unused;
};

// X to the right, Y down, Z away from the camera.
struct point_3d {
  float x;
  float y;
  float z;
};

using face_model_3d = std::array<point_3d, 82>;

// Where the 3-D model keeps each landmark. Its other points are not used.
inline constexpr std::array<int, landmark_count> model_point_of = {
    0,  2,  4,  5,  7,  9,  10, 12, 14, 16, 18, 20, 22, 24,
    26, 27, 28, 29, 30, 31, 32, 33, 36, 39, 42, 71, 74};

struct landmark_model {
  std::span<const regression_stage> stages;
  face_shape mean_shape;
};

landmark_model built_in_landmark_model();
const face_model_3d& built_in_face_model_3d();

}  // namespace kob::face_recognition
