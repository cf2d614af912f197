#pragma once

#include "image/plane.h"
#include "kob/types.h"
#include "module/engines/object_tracking/rectangles.h"

namespace kob::object_tracking {

// The sums of luma and of its square above and left of the pixels in a part of a frame.
class integral_image {
 public:
  // Makes room for a frame of this size.
  kob_err init_integral(int width, int height);

  // Sums up as much of the frame as the windows within `reach` need.
  void calc_integral(plane<const uint8_t> luma, const otrecti& reach);

  // Of the window moved one pixel right and down and cut to the frame; 0 when nothing is left.
  float calc_variance(const otrecti& window) const;

 private:
  kob_rect covered_{};
  plane_buffer<uint32_t> integral_;  // may wrap around; the sum of a window comes out right
  plane_buffer<uint64_t> integral_sqrd_;
};

}  // namespace kob::object_tracking
