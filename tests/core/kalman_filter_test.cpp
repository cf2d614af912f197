/*
 * Feeds single measurements to the integer Kalman filter and compares its estimate, velocity and
 * covariance with values worked by hand.
 */
#include "kob/kalman_filter.h"

#include <gtest/gtest.h>

namespace {

int32_t step(kob_kalmanfilter1d32i& filter, int32_t measurement, int32_t dt = 1) {
  int32_t out = 0;
  kob_kalmanfilter1d32i_filter(&filter, &measurement, dt, &out);
  return out;
}

TEST(KalmanFilter, WeighsTheMeasurementByTheVariances) {
  const struct {
    int32_t x0, p00, noise, measurement, expected;
  } cases[] = {
      {100, 10, 10, 110, 105},
      {0, 1, 1, -3, -1},                        // rounds toward zero
      {0, 1 << 20, 1 << 20, 1 << 20, 1 << 19},  // the product leaves 32 bits
      {7, 0, 0, 100, 7},                        // nothing to weigh
  };
  for (const auto& c : cases) {
    kob_kalmanfilter1d32i filter;
    kob_kalmanfilter1d32i_init(&filter, &c.x0, c.p00);
    filter.R = c.noise;
    // The estimate moves by P / (P + R) of the difference: 100 + 10 * 10 / 20 = 105. With R equal
    // to P, the variance halves.
    EXPECT_EQ(step(filter, c.measurement), c.expected);
    EXPECT_EQ(filter.P[0], c.p00 / 2);
  }
}

TEST(KalmanFilter, CarriesVelocityAndCovarianceOverTheTimeStep) {
  kob_kalmanfilter1d32i filter = {10, 3, {20, 4, 6, 8}, {1, 2, 3, 4}, 27};
  // The gains are 73/100 and 25/100, as 73 + 27 = 100. The difference of 50 adds 36.5 to 16 and
  // 12.5 to 3, and both results are truncated.
  EXPECT_EQ(step(filter, 66, 2), 52);  // predicted 16 with P = [[73, 22], [25, 12]]
  EXPECT_EQ(filter.v, 15);
  EXPECT_EQ(std::vector(filter.P, filter.P + 4), (std::vector{19, 5, 6, 6}));
}

}  // namespace
