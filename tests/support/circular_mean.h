// The circular mean of angles in double precision, the reference for the library's integer one.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace kob::test {

// Of {degrees, weight} pairs, in degrees from -180 to 180; none when the directions cancel out.
inline std::optional<double> circular_mean(std::span<const std::pair<int, int64_t>> members) {
  const double radians_per_degree = std::acos(-1) / 180;
  double x = 0;
  double y = 0;
  for (const auto& [degrees, weight] : members) {
    x += static_cast<double>(weight) * std::cos(degrees * radians_per_degree);
    y += static_cast<double>(weight) * std::sin(degrees * radians_per_degree);
  }
  if (std::hypot(x, y) < 1e-9) return std::nullopt;
  return std::atan2(y, x) / radians_per_degree;
}

}  // namespace kob::test
