// The skin-colour table: a skin value, a multiple of 16 from 0 to 128, for every YUV colour cut to
// five bits a component.
#pragma once

#include "embedded/skin_color_lut.h"

namespace kob::skin_smoothing {

using embedded::skin_color_lut;

inline constexpr int lut_axis_bits = 5;
inline constexpr int lut_dropped_bits = 8 - lut_axis_bits;

constexpr int lut_index(int y, int u, int v) {
  return (y >> lut_dropped_bits) << 2 * lut_axis_bits | (u >> lut_dropped_bits) << lut_axis_bits |
         v >> lut_dropped_bits;
}

inline uint8_t skin_value(int y, int u, int v) { return skin_color_lut()[lut_index(y, u, v)]; }

}  // namespace kob::skin_smoothing
