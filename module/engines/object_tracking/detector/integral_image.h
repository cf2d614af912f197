#pragma once

#include "image/plane.h"
#include "kob/types.h"
#include "module/engines/object_tracking/rectangles.h"

namespace kob::object_tracking {

// The sums of luma and of its square above and left of every pixel.
class integral_image {
 public:
  kob_err calc_integral(plane<const uint8_t> luma);

  // Of the window moved one pixel right and down and cut to the frame; 0 when nothing is left.
  float calc_variance(const otrecti& window) const;

 private:
  plane_buffer<uint32_t> integral_;  // may wrap around; the sum of a window comes out right
  plane_buffer<uint64_t> integral_sqrd_;
};

}  // namespace kob::object_tracking
