/*
 * Draws a pair of glasses once, in the constructor, then recolours a face point by point through
 * over(), which changes nothing in the object.
 */
#include "training/face_detection/spectacles.h"

#include "training/common/augmentation.h"

namespace kob::training {

spectacles::spectacles(cv::RNG& rng)
    : middle_{rng.uniform(0.21f, 0.26f), rng.uniform(-0.17f, -0.1f)},
      radii_{rng.uniform(0.15f, 0.21f), rng.uniform(0.08f, 0.17f)},
      rim_width_(rng.uniform(0.015f, 0.045f)),
      rim_gain_(happens(0.8, rng) ? rng.uniform(0.1f, 0.7f) : rng.uniform(1.2f, 1.6f)),
      lens_gain_(happens(0.25, rng) ? rng.uniform(0.05f, 0.4f) : rng.uniform(0.7f, 1.f)),
      glare_(rng.uniform(0.f, 30.f)) {}

// A lens is a rounded rectangle, x⁴ + y⁴ = 1. One bar stands for the bridge and the temples.
float spectacles::over(const cv::Vec2f& at, float level) const {
  const float x = (std::abs(at[0]) - middle_[0]) / radii_[0];
  const float y = (at[1] - middle_[1]) / radii_[1];
  // Roughly the distance from the lens's edge, negative inside. It is scaled by the vertical
  // radius, so with radii of 0.2 and 0.1 the rim is twice as thick at the sides as on top.
  const float outside = (std::sqrt(std::sqrt(x * x * x * x + y * y * y * y)) - 1) * radii_[1];
  const float off_bar = std::abs(at[1] - middle_[1] + radii_[1] / 2);
  const bool on_bar = outside > 0 && std::abs(at[0]) < 0.52f && off_bar < rim_width_ / 2;
  // Nothing is clamped: a level of 200 under a rim gain of 1.5 gives 300.
  if (on_bar || std::abs(outside) < rim_width_ / 2) return level * rim_gain_;
  return outside < 0 ? level * lens_gain_ + glare_ : level;
}

}  // namespace kob::training
