#pragma once

#include "image/plane.h"

namespace kob::object_tracking {

inline constexpr int num_texture_codes = 64;

// Gives each pixel its ECS-LBP code: six bits that compare neighbours on opposite sides. Both
// planes are packed, and a row's end is taken to adjoin the next row's start. Pixels that lack a
// neighbour even so get 0.
void image2ecslbp(plane<const uint8_t> luma, plane<uint8_t> codes);

}  // namespace kob::object_tracking
