// The state is integer. A step is worked in doubles, which hold every integer up to 2^53 exactly
// and cannot overflow beyond it.
#include "kob/kalman_filter.h"

#include <array>
#include <cmath>

#include "core/arithmetic.h"

namespace {

struct estimate {
  double x;
  double v;
  std::array<double, 4> p;
};

// With F = [[1, dt], [0, 1]]: F x and F P Fᵀ + Q.
estimate predict(const kob_kalmanfilter1d32i& state, double dt) {
  const auto& [p00, p01, p10, p11] = state.P;
  const auto& [q00, q01, q10, q11] = state.Q;
  return {state.x + dt * state.v,
          static_cast<double>(state.v),
          {p00 + dt * p10 + dt * (p01 + dt * p11) + q00, p01 + dt * p11 + q01, p10 + dt * p11 + q10,
           static_cast<double>(p11) + q11}};
}

// With H = [1, 0]: the gain is (P00, P10) / S.
estimate update(const estimate& prior, double measurement, double noise) {
  const auto& [p00, p01, p10, p11] = prior.p;
  const double s = p00 + noise;
  if (s == 0) return prior;
  const double innovation = measurement - prior.x;
  return {prior.x + std::trunc(innovation * p00 / s),
          prior.v + std::trunc(innovation * p10 / s),
          {noise * p00 / s, noise * p01 / s, (p10 * s - p00 * p10) / s, (p11 * s - p01 * p10) / s}};
}

}  // namespace

void kob_kalmanfilter1d32i_init(kob_kalmanfilter1d32i* state, const int32_t* x0, int32_t p00) {
  if (state) *state = {.x = x0 ? *x0 : 0, .P = {p00}};
}

void kob_kalmanfilter1d32i_filter(kob_kalmanfilter1d32i* state, const int32_t* measurement,
                                  int32_t dt, int32_t* out) {
  if (!state || !measurement) return;
  const estimate next = update(predict(*state, dt), *measurement, state->R);
  state->x = kob::saturate_to_int32(next.x);
  state->v = kob::saturate_to_int32(next.v);
  for (size_t i = 0; i < next.p.size(); ++i) state->P[i] = kob::saturate_to_int32(next.p[i]);
  if (out) *out = state->x;
}
