// How much of a neighbour the recursive filters carry over: exp(A + B × difference).
#pragma once

#include <array>
#include <cstdint>

namespace kob::skin_smoothing {

struct weight_parameters {
  // Both sigmas are positive: the first in pixels, the second as a share of the range of a byte.
  weight_parameters(float sigma_s, float sigma_r);

  float weight(int difference) const;

  float weightParamA;
  float weightParamB;
  float uvWeightRate;  // scales a luma weight for chroma, whose samples lie twice as far apart
};

// Q7 weights by difference, up to the largest sum of three channels. They never rise.
struct alignas(16) weight_table : std::array<uint8_t, 3 * 255 + 1> {};

// The table of a picture whose differences count `scale` times.
weight_table make_weight_table(const weight_parameters& parameters, int scale = 1);

}  // namespace kob::skin_smoothing
