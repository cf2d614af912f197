// What the regression sees: gradient sums in a patch of 32 × 32 pixels around each landmark.
#pragma once

#include "module/engines/face_recognition/landmarks/face_crop.h"

namespace kob::face_recognition {

inline constexpr int patch_values = 64;
inline constexpr int patch_feature_count = landmark_count * patch_values;

using patch_features = std::array<float, patch_feature_count>;

// `shape` is in crop pixels. A patch that reaches over the crop's left or right edge yields fewer
// values, and the rest of its share keeps what `features` held: start each face from zeros.
void fld_extract_features(face_crop& crop, const face_shape& shape, patch_features& features);

}  // namespace kob::face_recognition
