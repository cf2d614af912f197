// The fixed-point trigonometry and square root behind the mean-value weights.
#pragma once

#include <array>
#include <cstdint>
#include <numbers>

namespace kob::image_montage {

inline constexpr int slope_bits = 11;
inline constexpr int slope_one = 1 << slope_bits;
inline constexpr int right_angle = 3217;  // radians in Q11
inline constexpr int max_tabled_square = 2500;

// Euler's series, for 0 ≤ x ≤ 1.
constexpr double arctangent(double x) {
  const double ratio = x * x / (1 + x * x);
  double term = x / (1 + x * x);
  double sum = 0;
  for (int n = 2; term > 1e-13; n += 2) {
    sum += term;
    term *= ratio * n / (n + 1);
  }
  return sum;
}

// Lambert's continued fraction, for 0 ≤ x ≤ π / 4.
constexpr double tangent(double x) {
  double tail = 0;
  for (int n = 19; n > 1; n -= 2) tail = x * x / (n - tail);
  return x / (1 - tail);
}

// By bisection, for n below 2^64.
constexpr int64_t floor_sqrt(uint64_t n) {
  uint64_t root = 0;
  for (uint64_t bit = uint64_t{1} << 31; bit != 0; bit >>= 1) {
    if ((root | bit) * (root | bit) <= n) root |= bit;
  }
  return static_cast<int64_t>(root);
}

template <int Last>
constexpr std::array<int32_t, Last + 1> tabulate(auto rule) {
  std::array<int32_t, Last + 1> table{};
  for (int i = 0; i <= Last; ++i) table[i] = static_cast<int32_t>(rule(i));
  return table;
}

inline constexpr auto AtanQ11Table = tabulate<slope_one>(
    [](double slope) { return slope_one * arctangent(slope / slope_one) + 0.5; });

inline constexpr auto TanHalfQ12Table = tabulate<right_angle>(
    [](int angle) { return 4096 * tangent(std::numbers::pi * angle / (4 * right_angle)) + 0.5; });

inline constexpr auto SqrtQ10Table =
    tabulate<max_tabled_square>([](uint64_t v) { return (floor_sqrt(v << 22) + 1) / 2; });

// The two angle tables in one: the tangent of half the angle of a Q11 slope. Slopes up to 1 come
// first, and from `first_steep_slope` on the reciprocals of the others.
inline constexpr int first_steep_slope = slope_one + 1;
inline constexpr auto tan_half_of_slope = tabulate<first_steep_slope + slope_one>([](int i) {
  return TanHalfQ12Table[i < first_steep_slope ? AtanQ11Table[i]
                                               : right_angle - AtanQ11Table[i - first_steep_slope]];
});

// Beyond the table, in steps of a quarter.
constexpr int64_t SqrtQ10(int64_t v) {
  return v <= max_tabled_square ? SqrtQ10Table[v] : 256 * floor_sqrt(16 * v);
}

}  // namespace kob::image_montage
