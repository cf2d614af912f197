/*
 * Trains by shifting weight between pairs of terms. An offered example gets the gradient it would
 * have, is turned away or appended, and at once tries a step with the opposite extreme; later
 * steps pair the two extremes that minmax() finds and caches. Position r means the same example in
 * terms_ and in kernel_, so both are permuted together. Outside finish() the active part spans the
 * whole expansion, which process() and evict() rely on.
 */
#include "module/engines/object_tracking/svm/svm.h"

#include <limits>

#include "core/failure.h"

namespace kob::object_tracking {
namespace {

constexpr int max_steps_between_shrinks = 1000;
// Stands in for an extreme not found yet: the first term that may move beats it, and without one
// the gap comes out hugely negative.
constexpr double beyond_any_gradient = std::numeric_limits<float>::max();
// Two equal examples have curvature 0; below this floor gs2() does not divide by it.
constexpr float min_curvature = std::numeric_limits<float>::epsilon();

}  // namespace

kob_err svm_t::reset(svm_examples_t examples, double bound_pos, double bound_neg,
                     size_t cache_bytes) {
  constexpr const char* log_function = "svm_create";
  KOB_PASS(kernel_.reset(examples, cache_bytes));
  KOB_TRY(checksize(examples.size()), "checksize(self, 0)");
  bound_pos_ = bound_pos;
  bound_neg_ = bound_neg;
  l_ = s_ = 0;
  extremes_valid_ = false;
  return kob_success;
}

kob_err svm_t::checksize(size_t maxl) {
  KOB_TRY_ALLOC(terms_.allocate(maxl),
                "self->alpha = (real_t*)xrealloc(self->alpha, maxl*sizeof(real_t))");
  return kob_success;
}

bool svm_t::process(int xi, int y) {
  if (kernel_.i2r(xi) < l_) return true;
  double g = y;
  const float* row = kernel_.query_row(xi, l_);
  for (int q = 0; q < l_; ++q) g -= terms_[q].alpha * row[q];

  const extremes e = minmax();
  // A new term can only rise if positive and only fall if negative, so it is refused when its
  // gradient lies beyond the extreme it would be paired with. Without a violation among the
  // present terms, as in an empty expansion, it is admitted.
  if (e.g_high > e.g_low && (y > 0 ? g < e.g_low : g > e.g_high)) {
    kernel_.discard_row(xi);
    return false;
  }

  const int r = l_;
  kernel_.swap_ri(r, xi);
  s_ = ++l_;
  if (y > 0) {
    terms_[r] = {0, 0, bound_pos_, g};
    gs2(e.i_low, r, 0);
  } else {
    terms_[r] = {0, -bound_neg_, 0, g};
    gs2(r, e.i_high, 0);
  }
  extremes_valid_ = false;
  return true;
}

bool svm_t::reprocess(double epsilon) {
  const bool stepped = step_on_extremes(epsilon);
  evict();
  return stepped;
}

void svm_t::finish(double epsilon) {
  int until_shrink = 0;
  do {
    if (until_shrink == 0) {
      shrink();
      until_shrink = std::min(l_, max_steps_between_shrinks);
    }
    --until_shrink;
  } while (step_on_extremes(epsilon));
  unshrink();
  evict();
}

double svm_t::get_delta() {
  const extremes& e = minmax();
  return std::max(0.0, e.g_high - e.g_low);
}

// The midpoint of the extremes, negated because a gradient is label less output: 0.2 and 0.4 give
// -0.3, and subtracting that raises the output by 0.3.
double svm_t::get_b() {
  const extremes& e = minmax();
  return -(e.g_low + e.g_high) / 2;
}

const svm_t::extremes& svm_t::minmax() {
  if (extremes_valid_) return extremes_;
  extremes e = {beyond_any_gradient, -beyond_any_gradient, none, none};
  for (int r = 0; r < s_; ++r) {
    const term& t = terms_[r];
    if (t.g < e.g_low && t.can_fall()) {
      e.g_low = t.g;
      e.i_low = r;
    }
    if (t.g > e.g_high && t.can_rise()) {
      e.g_high = t.g;
      e.i_high = r;
    }
  }
  extremes_valid_ = true;
  return extremes_ = e;
}

// Moves weight from one position to another, as far as it pays and their bounds allow.
bool svm_t::gs2(int i_dn, int i_up, double epsilon) {
  if (i_dn == none || i_up == none) return false;
  term& down = terms_[i_dn];
  term& up = terms_[i_up];
  const double gap = up.g - down.g;
  if (gap < epsilon) return false;

  const float* rmin = kernel_.query_row(kernel_.r2i(i_dn), s_);
  const float* rmax = kernel_.query_row(kernel_.r2i(i_up), s_);
  // How fast a step closes the gap: with a gap of 2 and a curvature of 4, a step of 0.5 makes both
  // gradients equal, unless a bound leaves less room.
  const float curvature = rmin[i_dn] - rmin[i_up] + rmax[i_up] - rmax[i_dn];
  const double room = std::min(up.cmax - up.alpha, down.alpha - down.cmin);
  const double step = curvature >= min_curvature ? std::min(gap / curvature, room) : room;

  up.alpha += step;
  down.alpha -= step;
  for (int r = 0; r < s_; ++r) terms_[r].g -= step * (rmax[r] - rmin[r]);
  extremes_valid_ = false;
  return true;
}

bool svm_t::step_on_extremes(double epsilon) {
  const extremes& e = minmax();
  return gs2(e.i_low, e.i_high, epsilon);
}

void svm_t::swap(int r1, int r2) {
  kernel_.swap_rr(r1, r2);
  std::swap(terms_[r1], terms_[r2]);
  for (int* r : {&extremes_.i_low, &extremes_.i_high}) {
    // Gives the other position: for 2 and 7, an index of 2 becomes 9 - 2 = 7. An index of none
    // matches neither.
    if (*r == r1 || *r == r2) *r = r1 + r2 - *r;
  }
}

// Moves the idle ones of the first `count` terms behind the others, and counts them off.
void svm_t::set_aside(int& count, auto is_idle) {
  const extremes e = minmax();
  for (int r = 0; r < count;) {
    if (is_idle(terms_[r], e)) {
      // The term that arrives from the end has not been tested yet, so r stays.
      swap(r, --count);
    } else {
      ++r;
    }
  }
  // Once the solution is optimal, an extreme itself can be idle.
  if (std::max(extremes_.i_low, extremes_.i_high) >= count) extremes_valid_ = false;
}

// Sets aside the terms that press against a bound.
void svm_t::shrink() {
  set_aside(s_, [](const term& t, const extremes& e) {
    return (t.g >= e.g_high && !t.can_rise()) || (t.g <= e.g_low && !t.can_fall());
  });
}

void svm_t::unshrink() {
  if (s_ == l_) return;
  // gs2() did not update these gradients while they were set aside. They are rebuilt from the
  // label, which the upper bound tells: it is 0 for a negative example.
  for (int r = s_; r < l_; ++r) terms_[r].g = terms_[r].cmax > 0 ? 1 : -1;
  for (int q = 0; q < l_; ++q) {
    const double alpha = terms_[q].alpha;
    if (alpha == 0) continue;
    const int xj = kernel_.r2i(q);
    const bool was_cached = kernel_.status_row(xj) > 0;
    const float* row = kernel_.query_row(xj, l_);
    for (int r = s_; r < l_; ++r) terms_[r].g -= alpha * row[r];
    if (!was_cached) kernel_.discard_row(xj);  // so as not to displace the rows that steps use
  }
  s_ = l_;
  extremes_valid_ = false;
}

// Drops the examples that have no weight and would gain none.
void svm_t::evict() {
  // A positive term without weight can only rise, and needs a partner of lower gradient that can
  // fall; at or below g_low there is none. Negative terms mirror this.
  set_aside(l_, [](const term& t, const extremes& e) {
    return t.alpha == 0 && (t.cmax > 0 ? t.g <= e.g_low : t.g >= e.g_high);
  });
  s_ = l_;
}

}  // namespace kob::object_tracking
