#include "core/trigonometry.h"

#include <algorithm>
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

// Q30, rounded: a sum of many of these keeps its direction to a small part of a degree.
constexpr quarter_wave fine_cosines = [] {
  quarter_wave table{};
  for (int k = 0; k <= 90; ++k) {
    table[k] = static_cast<int32_t>((int64_t{1} << 30) * taylor_cosine(k) + 0.5);
  }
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

int32_t cosine_from(const quarter_wave& table, int32_t angle) {
  const int32_t a = reduce_degree(angle);
  const int32_t from_zero = a <= 180 ? a : 360 - a;
  return from_zero <= 90 ? table[from_zero] : -table[180 - from_zero];
}

int32_t sine_from(const quarter_wave& table, int32_t angle) {
  return cosine_from(table, reduce_degree(angle) - 90);
}

}  // namespace

int32_t cos_degree(int32_t angle) { return cosine_from(cosines, angle); }

int32_t sin_degree(int32_t angle) { return sine_from(cosines, angle); }

int32_t atan2_degree(int64_t y, int64_t x) {
  constexpr int64_t steepest_slope = 58;  // just above tan 89°
  const int32_t sign = y >= 0 ? 1 : -1;
  if (x == 0 || std::abs(y) > steepest_slope * std::abs(x)) return sign * 90;
  const int32_t k = degrees_of_tangent(std::abs(y) * 1024 / std::abs(x));
  return sign * (x > 0 ? k : 180 - k);
}

void direction_sum::add(int32_t degrees, int64_t weight) {
  x_ += weight * cosine_from(fine_cosines, degrees);
  y_ += weight * sine_from(fine_cosines, degrees);
}

direction_sum& direction_sum::operator+=(const direction_sum& other) {
  x_ += other.x_;
  y_ += other.y_;
  return *this;
}

std::optional<int32_t> direction_sum::nearest_degree() const {
  if (x_ == 0 && y_ == 0) return std::nullopt;
  // Below 2^31, a dot product with a Q30 vector fits in 64 bits. The direction moves by less than
  // 2^-30 radians.
  int64_t x = x_;
  int64_t y = y_;
  while (std::max(std::abs(x), std::abs(y)) >= int64_t{1} << 31) {
    x >>= 1;
    y >>= 1;
  }
  // The nearest degree lies closest along the direction.
  const auto closeness = [x, y](int32_t degrees) {
    return x * cosine_from(fine_cosines, degrees) + y * sine_from(fine_cosines, degrees);
  };
  // The arctangent is within a degree, and a twentieth more for its truncated tangent, so the
  // nearest degree is the arctangent or one of its neighbours.
  const int32_t guess = atan2_degree(y, x);
  int32_t nearest = guess - 1;
  for (const int32_t degrees : {guess, guess + 1}) {
    if (closeness(degrees) > closeness(nearest)) nearest = degrees;
  }
  return reduce_degree(nearest);
}

}  // namespace kob
