// Integer trigonometry in whole degrees.
#pragma once

#include <cstdint>
#include <optional>

namespace kob {

// The angle as 0..359.
constexpr int32_t reduce_degree(int64_t angle) {
  return static_cast<int32_t>((angle % 360 + 360) % 360);
}

int32_t cos_degree(int32_t angle);  // Q16
int32_t sin_degree(int32_t angle);  // Q16

// The direction of (x, y) as -180..180: exact, or one of the two neighbouring degrees. (0, 0) gives
// 90. Both are within ±2^52.
int32_t atan2_degree(int64_t y, int64_t x);

// Unit vectors pointing at whole degrees, each with a weight, added up. The direction of the sum is
// their circular mean: unlike the mean of the angles themselves, it does not depend on where the
// circle is cut, so 350 and 10 average to 0 and 330 and 180 to 255.
class direction_sum {
 public:
  // `weight` times the vector at `degrees`. The weights of one sum add up to less than 2^32.
  void add(int32_t degrees, int64_t weight = 1);
  direction_sum& operator+=(const direction_sum& other);

  // The whole degree nearest the direction, as 0..359; none when the vectors cancel out, as 0 and
  // 180 of equal weight do. Exactly halfway between two degrees, the tables' rounding decides.
  std::optional<int32_t> nearest_degree() const;

 private:
  int64_t x_ = 0;  // Q30, towards 0 degrees
  int64_t y_ = 0;  // Q30, towards 90 degrees
};

}  // namespace kob
