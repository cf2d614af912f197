#pragma once

#include <opencv2/core.hpp>

namespace kob::training {

// A random pair of glasses for a frontal face. Few of the people in the photos wear their own.
class spectacles {
 public:
  explicit spectacles(cv::RNG& rng);

  // What becomes of the gray level at a point of the face box, which spans -0.5 to 0.5.
  float over(const cv::Vec2f& at, float level) const;

 private:
  cv::Vec2f middle_;  // of the right lens
  cv::Vec2f radii_;
  float rim_width_;
  float rim_gain_;
  float lens_gain_;
  float glare_;  // gray levels
};

}  // namespace kob::training
