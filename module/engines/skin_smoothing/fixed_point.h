// The integer arithmetic of the filters and the blend, for one value.
#pragma once

#include <cstdint>

namespace kob::skin_smoothing {

// Edge weights and skin values are Q7, from 0 to weight_one.
inline constexpr int weight_bits = 7;
inline constexpr int weight_one = 1 << weight_bits;

// A work sample is a byte in Q6, from 0 to 16320.
inline constexpr int sample_bits = 6;

// Moves a sample towards its neighbour by `weight`, rounding halves up.
constexpr int16_t recursive_step(int sample, int neighbour, int weight) {
  return sample + (((neighbour - sample) * weight + weight_one / 2) >> weight_bits);
}

constexpr uint8_t byte_of_sample(int sample) {
  return (sample + (1 << (sample_bits - 1))) >> sample_bits;
}

// Moves an input byte towards the smoothed one by `skin`, rounding down.
constexpr uint8_t blend(int input, int smoothed, int skin) {
  return input + (((smoothed - input) * skin) >> weight_bits);
}

}  // namespace kob::skin_smoothing
