#pragma once

#include "module/engines/object_tracking/svm/svm_kcache.h"

namespace kob::object_tracking {

// An online solver for a linear support vector machine with a bias. Examples arrive one by one;
// each step moves two coefficients by opposite amounts, so that all of them always sum to zero.
// The classifier is the sum of alpha × example over the expansion, less get_b().
class svm_t {
 public:
  // One position of the expansion.
  struct term {
    double alpha;  // carries the sign of the label
    double cmin;
    double cmax;
    double g;  // the label less the expansion's value for this example

    bool can_fall() const { return alpha > cmin; }
    bool can_rise() const { return alpha < cmax; }
  };

  // Starts an empty expansion over `examples`, with coefficients from -bound_neg to bound_pos.
  // Nothing can fail afterwards; after a failure nothing else may be called.
  kob_err reset(svm_examples_t examples, double bound_pos, double bound_neg, size_t cache_bytes);

  // Offers example xi with the label +1 or -1. False when it could not improve the solution.
  bool process(int xi, int y);

  // One step on the pair that violates optimality most, if by `epsilon` or more; then drops the
  // examples that cannot become support vectors. Returns whether a step was taken.
  bool reprocess(double epsilon);

  // Steps until the examples that were not set aside on the way are optimal within `epsilon`.
  void finish(double epsilon);

  // The largest violation of optimality.
  double get_delta();
  double get_b();

  std::span<const term> expansion() const { return {terms_.data(), static_cast<size_t>(l_)}; }
  int example_at(int r) const { return kernel_.r2i(r); }

 private:
  static constexpr int none = -1;

  // The gradients of the active terms that could gain most by falling and by rising.
  struct extremes {
    double g_low;
    double g_high;
    int i_low;
    int i_high;
  };

  kob_err checksize(size_t maxl);
  const extremes& minmax();
  bool gs2(int i_dn, int i_up, double epsilon);
  bool step_on_extremes(double epsilon);
  void swap(int r1, int r2);
  void set_aside(int& count, auto is_idle);
  void shrink();
  void unshrink();
  void evict();

  svm_kcache_t kernel_;
  buffer<term> terms_;
  double bound_pos_ = 0;
  double bound_neg_ = 0;
  int l_ = 0;  // terms in the expansion
  int s_ = 0;  // the first of them, whose gradients are kept up; fewer only within finish()
  extremes extremes_{};
  bool extremes_valid_ = false;
};

}  // namespace kob::object_tracking
