/**
 * @file
 * A constant-velocity Kalman filter for one integer coordinate.
 *
 * @code
 * kob_kalmanfilter1d32i filter;
 * int32_t first = 100, measured = 110, smoothed;
 * kob_kalmanfilter1d32i_init(&filter, &first, 10);
 * filter.R = 10;
 * kob_kalmanfilter1d32i_filter(&filter, &measured, 1, &smoothed);
 * @endcode
 */
#ifndef KOB_KALMAN_FILTER_H
#define KOB_KALMAN_FILTER_H

#include "kob/types.h"

KOB_BEGIN_DECLS

/** The caller owns the record and sets `Q` and `R` after init. Matrices are 2 × 2, row-major. */
typedef struct kob_kalmanfilter1d32i {
  int32_t x;    /**< Position. */
  int32_t v;    /**< Velocity, in positions per unit of time. */
  int32_t P[4]; /**< State covariance. */
  int32_t Q[4]; /**< Process noise. */
  int32_t R;    /**< Measurement noise. */
} kob_kalmanfilter1d32i;

/** Zeroes the record, then sets the position (unless `x0` is NULL) and its variance. */
KOB_API void kob_kalmanfilter1d32i_init(kob_kalmanfilter1d32i* state, const int32_t* x0,
                                        int32_t p00);

/**
 * Predicts over `dt`, weighs in the measurement, and stores the new position in `out` too.
 *
 * When the predicted variance and `R` add up to 0 there is nothing to weigh, and the prediction
 * stands. Values that would leave 32 bits stop at the nearest limit. A NULL `state` or
 * `measurement` does nothing; `out` may be NULL.
 */
KOB_API void kob_kalmanfilter1d32i_filter(kob_kalmanfilter1d32i* state, const int32_t* measurement,
                                          int32_t dt, int32_t* out);

KOB_END_DECLS

#endif
