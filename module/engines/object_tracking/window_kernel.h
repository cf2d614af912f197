#pragma once

#include "core/buffer.h"
#include "kob/types.h"

namespace kob::object_tracking {

// The Epanechnikov weights of a window: 1 at its centre, falling to 0 on the inscribed ellipse.
// They follow from one term per row and one per column, so no map of them is stored.
class window_kernel {
 public:
  struct row {
    float term;
    int begin;  // the columns whose weight is not 0
    int end;
  };

  // Makes room for windows up to this size.
  kob_err reserve(int max_width, int max_height);

  void make_kernel(int width, int height);

  const row& row_at(int i) const { return rows_[i]; }
  float weight(const row& r, int j) const { return std::max(1 - (r.term + columns_[j]), 0.0f); }

  // Of all weights; 0 for a window narrower or lower than 2 pixels.
  float sum() const { return sum_; }

 private:
  buffer<row> rows_;
  buffer<float> columns_;
  int width_ = -1;
  int height_ = -1;
  float sum_ = 0;
};

}  // namespace kob::object_tracking
