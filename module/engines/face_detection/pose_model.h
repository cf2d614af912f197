// The trained cascades. A cascade is five stages; a stage adds up one table value for each of its
// features, chosen by the code at the feature's position, and passes a sum up to its threshold.
#pragma once

#include <array>
#include <cstdint>
#include <numeric>

#include "image/lbp.h"

namespace kob::face_detection {

inline constexpr int window_side = 32;  // pixels of a pyramid level
inline constexpr int num_stages = 5;

struct cascade_shape {
  const char* name;
  int32_t rop_angle;
  int32_t rip_angle;
  std::array<int32_t, num_stages> feature_sizes;
  std::array<int32_t, num_stages> thresholds;

  constexpr int num_features() const {
    return std::accumulate(feature_sizes.begin(), feature_sizes.end(), 0);
  }

  // A stored cascade is the columns of its features, then their rows, then their tables.
  constexpr int stored_bytes() const { return num_features() * (2 + lbp_code_count); }
};

// In the order of models/face_cascades.bin. Every other pose is one of these turned or mirrored.
inline constexpr std::array<cascade_shape, 5> stored_cascades = {{
    {"ROP00RIP00", 0, 0, {16, 30, 56, 96, 216}, {1170, 2326, 4543, 6078, 13325}},
    {"ROP00RIP30L", 0, -30, {12, 28, 52, 80, 176}, {889, 2005, 4086, 5191, 10478}},
    {"ROP90LRIP00", -90, 0, {18, 36, 72, 112, 288}, {1278, 3162, 5153, 7160, 16130}},
    {"ROP90LRIP30L", -90, -30, {16, 36, 68, 96, 280}, {1308, 3134, 4995, 7142, 12819}},
    {"ROP90LRIP30R", -90, 30, {14, 32, 64, 96, 272}, {1061, 2469, 4768, 6103, 12846}},
}};

// A stored cascade, and how it is to be seen: mirrored first, then turned clockwise.
struct pose_model {
  cascade_shape shape;
  const uint8_t* stored;
  bool mirrored = false;
  int quarter_turns = 0;

  // Within the window.
  kob_point position(int feature) const;

  // Writes lbp_code_count values for each feature.
  void copy_tables(uint8_t* lut) const;
};

// The angles are a pose, with `rip_angle` in 0..330.
pose_model model_of_pose(int32_t rop_angle, int32_t rip_angle);

}  // namespace kob::face_detection
