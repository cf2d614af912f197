// exp and log for tables. They are evaluated by the compiler, so no table depends on a libm.
#pragma once

namespace kob::face_recognition {

// For |x| up to about 4.
consteval double series_exp(double x) {
  double sum = 1;
  double term = 1;
  for (int n = 1; n < 32; ++n) sum += term *= x / n;
  return sum;
}

// For x >= 1.
consteval double series_log(double x) {
  constexpr double log_of_two = 0.6931471805599453;
  double sum = 0;
  while (x >= 2) {
    x /= 2;
    sum += log_of_two;
  }
  const double z = (x - 1) / (x + 1);
  double power = 2 * z;
  for (int n = 1; n < 40; n += 2, power *= z * z) sum += power / n;
  return sum;
}

}  // namespace kob::face_recognition
