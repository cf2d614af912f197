#include "core/trigonometry.h"

#include <array>
#include <cstdlib>
#include <numbers>

namespace kob {
namespace {

using quarter_wave = std::array<int32_t, 91>;

constexpr double taylor_cosine(int degrees) {
  const double x = degrees * std::numbers::pi / 180;
  double term = 1;
  double sum = 1;
  for (int n = 2; n <= 30; n += 2) {
    term *= -x * x / (n * (n - 1));
    sum += term;
  }
  return sum;
}

// Q16, truncated. The half at 60° counts as falling just short.
constexpr quarter_wave cosines = [] {
  quarter_wave table{};
  for (int k = 0; k < 90; ++k) table[k] = static_cast<int32_t>(65536 * taylor_cosine(k));
  table[60] = 32767;
  return table;
}();

// Q10, rounded.
constexpr quarter_wave tangents = [] {
  quarter_wave table{};
  for (int k = 1; k < 90; ++k) {
    table[k] = (static_cast<int32_t>(2048 * taylor_cosine(90 - k) / taylor_cosine(k)) + 1) / 2;
  }
  table[90] = INT32_MAX;
  return table;
}();

// The last entry that a binary search probes.
int32_t degrees_of_tangent(int64_t tangent) {
  int32_t probe = 0;
  for (int32_t low = 0, high = 90; low <= high;) {
    probe = (low + high) / 2;
    if (tangent == tangents[probe]) break;
    if (tangent < tangents[probe]) {
      high = probe - 1;
    } else {
      low = probe + 1;
    }
  }
  return probe;
}

}  // namespace

int32_t cos_degree(int32_t angle) {
  const int32_t a = reduce_degree(angle);
  const int32_t from_zero = a <= 180 ? a : 360 - a;
  return from_zero <= 90 ? cosines[from_zero] : -cosines[180 - from_zero];
}

int32_t sin_degree(int32_t angle) { return cos_degree(reduce_degree(angle) - 90); }

int32_t atan2_degree(int64_t y, int64_t x) {
  constexpr int64_t steepest_slope = 58;  // just above tan 89°
  const int32_t sign = y >= 0 ? 1 : -1;
  if (x == 0 || std::abs(y) > steepest_slope * std::abs(x)) return sign * 90;
  const int32_t k = degrees_of_tangent(std::abs(y) * 1024 / std::abs(x));
  return sign * (x > 0 ? k : 180 - k);
}

}  // namespace kob
