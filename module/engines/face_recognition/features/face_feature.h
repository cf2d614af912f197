// The face data that callers store, and how alike two faces are.
#pragma once

#include <array>
#include <cstdint>

namespace kob::face_recognition {

inline constexpr int feature_size = 1500;

using feature_values = std::array<int16_t, feature_size>;

// Stored as it lies in memory.
struct face_feature {
  feature_values values;
  int16_t norm;

  bool operator==(const face_feature&) const = default;
};
static_assert(sizeof(face_feature) == 3002);

// People of the training set. A face that is more like one of them than like anyone in the
// database is a stranger.
inline constexpr int reference_count = 298;

struct reference_set {
  std::array<feature_values, reference_count> values;
  std::array<int16_t, reference_count> norms;
};

// The models are scaled so that these similarities mean what their names say.
namespace level {
inline constexpr int32_t certain = 100;        // enough in a single preview frame
inline constexpr int32_t strong = -20;         // enough in three preview frames running
inline constexpr int32_t likely = -80;         // enough in a photo
inline constexpr int32_t weak = -150;          // enough with a clear lead over the reference set
inline constexpr int32_t weak_frontal = -100;  // the same in preview, unless the head is turned
inline constexpr int32_t clear_lead = 100;
}  // namespace level

// About (a.norm + b.norm) / 2^5 + a.values · b.values / 2^19: the log-likelihood ratio of "one
// person" to "two people", scaled and shifted. Any bytes are safe; the arithmetic wraps.
int32_t feature_similarity(const face_feature& a, const face_feature& b);

// The best similarity with any of the references.
int32_t reference_similarity(const face_feature& feature, const reference_set& references);

}  // namespace kob::face_recognition
