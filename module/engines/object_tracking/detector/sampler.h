#pragma once

#include "module/engines/object_tracking/detector/feature_image.h"
#include "module/engines/object_tracking/detector/random_source.h"

namespace kob::object_tracking {

// Draws the windows of one training job around the target `roi`. All of them lie within the frame.
class sampler {
 public:
  sampler(const feature_image& image, const otrecti& roi, random_source& random);

  // The target, with each of its four numbers off by a pixel at most.
  otrecti next_positive();

  // The four windows half off the target, then random ones of other colours, for as long as such
  // can be found.
  otrecti next_negative();

  // Whether so much of the frame looks like the target that the negatives are no longer checked.
  bool is_flooded() const { return flooded_; }

 private:
  bool is_background(const otrecti& window) const;

  const feature_image& image_;
  otrecti roi_;
  colour_counts target_;
  random_source& random_;
  int tries_ = 0;
  int similar_ = 0;
  bool flooded_ = false;
};

}  // namespace kob::object_tracking
