/*
 * Turns the two sigmas into the terms of an exponent and tabulates its rounded weights for the
 * fixed-point filters.
 */
#include "module/engines/skin_smoothing/filter/edge_weights.h"

#include <cmath>
#include <numbers>

#include "module/engines/skin_smoothing/fixed_point.h"

namespace kob::skin_smoothing {
namespace {

// By way of double, so that the last bit does not depend on the target's libm.
float exponential(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }

}  // namespace

weight_parameters::weight_parameters(float sigma_s, float sigma_r)
    : weightParamA(-std::numbers::sqrt2_v<float> / sigma_s),
      weightParamB(-std::numbers::sqrt2_v<float> / (255 * sigma_r)),
      uvWeightRate(exponential(weightParamA + weightParamA)) {}

float weight_parameters::weight(int difference) const {
  return exponential(static_cast<float>(difference) * weightParamB + weightParamA);
}

weight_table make_weight_table(const weight_parameters& parameters, int scale) {
  weight_table table{};
  for (int d = 0; d < std::ssize(table); ++d) {
    // Adding 0.5 before the cast rounds to the nearest step. With a scale of 3, entry 10 is the
    // weight of a difference of 30.
    table[d] = static_cast<uint8_t>(parameters.weight(scale * d) * weight_one + 0.5f);
    // The weights only fall, so the remaining entries keep the zeros they began with.
    if (table[d] == 0) break;
  }
  return table;
}

}  // namespace kob::skin_smoothing
