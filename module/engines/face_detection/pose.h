// A pose is a turn out of the image plane (rop: -90, 0 or 90 degrees) and a clockwise turn within
// it (rip: a multiple of 30). Each of the 36 poses has a slot, and a set of poses is a mask of
// slots.
#pragma once

#include <cstdint>

#include "core/bounded_list.h"
#include "core/trigonometry.h"

namespace kob::face_detection {

inline constexpr int rop_step = 90;  // degrees
inline constexpr int rip_step = 30;  // degrees
inline constexpr int quarter_turn = 90;
inline constexpr int half_turn = 180;
inline constexpr int full_turn = 360;

inline constexpr int FD_MAX_NUM_LUT_MODELS = 36;
inline constexpr uint64_t FD_ENTIRE_ROP_RIP_FLAGS = (uint64_t{1} << FD_MAX_NUM_LUT_MODELS) - 1;

// The search for one pose.
struct fd_job {
  int32_t rop_angle = 0;
  int32_t rip_angle = 0;

  bool operator==(const fd_job&) const = default;
};

using job_list = bounded_list<fd_job, FD_MAX_NUM_LUT_MODELS>;

// Into 0..359.
constexpr int32_t normalize_angle_360(int32_t angle) { return reduce_degree(angle); }

// Into -179..180.
constexpr int32_t normalize_angle_180(int32_t angle) {
  const int32_t turned = normalize_angle_360(angle);
  return turned > half_turn ? turned - full_turn : turned;
}

// The slot of a pose, or -1 when the angles are not one.
constexpr int get_lut_model_index(int32_t rop_angle, int32_t rip_angle) {
  constexpr int slots_per_rop = full_turn / rip_step;
  if (rip_angle % rip_step != 0) return -1;
  const int slot = normalize_angle_360(rip_angle) / rip_step;
  switch (rop_angle) {
    case 0: return slot;
    case -rop_step: return slots_per_rop + slot;
    case rop_step: return 2 * slots_per_rop + slot;
    default: return -1;
  }
}

// The mask of one pose alone; 0 when the angles are not a pose.
constexpr uint64_t pose_flag(const fd_job& pose) {
  const int slot = get_lut_model_index(pose.rop_angle, pose.rip_angle);
  return slot < 0 ? 0 : uint64_t{1} << slot;
}

constexpr bool is_enabled(uint64_t rop_rip_flags, const fd_job& pose) {
  return (rop_rip_flags & pose_flag(pose)) != 0;
}

}  // namespace kob::face_detection
