#pragma once

#include "core/geometry.h"
#include "module/engines/object_tracking/rectangles.h"

namespace kob::object_tracking {

struct region_shape {
  otrecti box;         // the centre ± 1.96 standard deviations along the principal axes
  bool valid = false;  // whether it could be an object: large, compact and not too slender
};

// Gathers the pixels of a region into its extent and moments.
class region_moments {
 public:
  void add(int x, int y);

  // For a region of at least a 2 × 2 block, in an image of that size.
  region_shape shape(int width, int height) const;

 private:
  kob_point origin_{};  // the first pixel; sums of offsets from it stay small and exact
  kob_rect extent_{INT32_MAX, INT32_MAX, 0, 0};
  double pixel_count_ = 0;
  double x_ = 0;
  double y_ = 0;
  double xx_ = 0;
  double yy_ = 0;
  double xy_ = 0;
};

}  // namespace kob::object_tracking
