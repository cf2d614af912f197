// How far the filters reach, in pixels, and across how large a change, as a share of a byte's
// range.
#pragma once

#include <algorithm>

namespace kob::skin_smoothing {

constexpr float sigma_s_of(int width, int height) {
  return 5.0f / 256 * static_cast<float>(std::max(width, height));
}

// Edges are changes of luma alone for nv12, and the sum of three channels' for RGB.
constexpr float yuv_sigma_r_of(int strength) { return 0.0286f * static_cast<float>(strength); }
constexpr float rgb_sigma_r_of(int strength) { return 0.1f * static_cast<float>(strength); }

}  // namespace kob::skin_smoothing
