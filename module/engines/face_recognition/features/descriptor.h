// Describes an aligned face by gradient sums in patches of three sizes around each landmark.
#pragma once

#include "module/engines/face_recognition/features/alignment.h"
#include "module/engines/face_recognition/gradients.h"

namespace kob::face_recognition {

inline constexpr int sample_values = 4 * cell_values;
inline constexpr int samples_per_landmark = 27;
inline constexpr int sample_count = landmark_count * samples_per_landmark;
inline constexpr int descriptor_size = sample_count * sample_values;

// Each sample is a vector of this length, except that a patch without any gradient has no
// direction and yields `flat_value` throughout.
inline constexpr int sample_length = 8192;
inline constexpr int16_t flat_value = INT16_MIN;

using descriptor = std::array<int16_t, descriptor_size>;

// The rows follow each other without a gap, and the first and the last stay zero.
using face_gradients = std::array<gradient, FACE_ALIGN_WIDTH * FACE_ALIGN_WIDTH>;

// Where sample `index` of a landmark lies. It may run up to two pixels into the following row.
kob_rect sample_patch(point landmark, int index);

void extract_landmark_descriptors(const aligned_face& face, face_gradients& gradients,
                                  descriptor& values);

}  // namespace kob::face_recognition
