// Integer helpers.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>

namespace kob {

constexpr int32_t saturate_to_int32(std::signed_integral auto value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Truncates toward zero. NaN gives 0.
constexpr int32_t saturate_to_int32(std::floating_point auto value) {
  if (__builtin_isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp<double>(value, INT32_MIN, INT32_MAX));
}

constexpr uint8_t saturate_to_byte(int value) {
  return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

constexpr bool is_even(std::integral auto value) { return value % 2 == 0; }

// For a value that is not negative.
template <std::integral T>
constexpr T divide_rounding_up(T value, std::type_identity_t<T> divisor) {
  return value / divisor + (value % divisor != 0 ? 1 : 0);
}

template <std::integral T>
constexpr T round_up(T value, std::type_identity_t<T> multiple) {
  return divide_rounding_up(value, multiple) * multiple;
}

// A near integer to the square root, by Newton's method. At least 1, so that callers may divide.
constexpr int32_t isqrt(int64_t n) {
  if (n <= 2) return 1;
  const auto square = static_cast<uint64_t>(n);
  for (uint64_t guess = 1;;) {
    const uint64_t next = (guess + square / guess + 1) >> 1;
    if (std::max(guess, next) - std::min(guess, next) <= 1) {
      return saturate_to_int32(static_cast<int64_t>(next));
    }
    guess = next;
  }
}

}  // namespace kob
