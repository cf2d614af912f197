/*
 * Describes a region by how its pixels spread around their mean. Each pixel adds to running sums,
 * which become a covariance matrix at the end; the eigenvectors of that matrix give the principal
 * axes, and the axes give the box. The same axes, together with the extent, decide whether the
 * region could be an object. Every pixel has to be added before the shape is asked for.
 */
#include "module/engines/object_tracking/segmentation/region_shape.h"

#include <cmath>

namespace kob::object_tracking {
namespace {

constexpr double reach = 1.96;          // standard deviations
constexpr double max_elongation = 25;   // of the variances
constexpr double min_thickness = 0.05;  // of the image's longer side
constexpr double min_fill = 0.25;       // of the extent
constexpr int max_extents_per_side = 10;

struct axis {
  double variance;
  double x;  // a unit vector
  double y;

  double half_length() const { return reach * std::sqrt(variance); }
};

struct principal_axes {
  axis major;
  axis minor;
};

// The eigenvectors of a covariance matrix.
principal_axes axes_of(double xx, double yy, double xy) {
  // The slope further down divides by xy, so axes that already follow the image are handled here,
  // again with the larger variance first.
  if (xy == 0) {
    const axis across = {xx, 1, 0};
    const axis down = {yy, 0, 1};
    return xx >= yy ? principal_axes{across, down} : principal_axes{down, across};
  }
  const auto axis_with = [&](double variance) {
    const double slope = (variance - xx) / xy;
    const double length = std::sqrt(1 + slope * slope);
    return axis{variance, 1 / length, slope / length};
  };
  // With xx = yy = 5 and xy = 3 the spread is 6, the variances are 8 and 2, and the slopes are 1
  // and -1: the two diagonals.
  const double spread = std::sqrt((xx - yy) * (xx - yy) + 4 * xy * xy);
  return {axis_with((xx + yy + spread) / 2), axis_with((xx + yy - spread) / 2)};
}

}  // namespace

void region_moments::add(int x, int y) {
  if (pixel_count_ == 0) origin_ = {x, y};
  extent_ = {std::min(extent_.left, x), std::min(extent_.top, y), std::max(extent_.right, x + 1),
             std::max(extent_.bottom, y + 1)};
  const double dx = x - origin_.x;
  const double dy = y - origin_.y;
  pixel_count_ += 1;
  x_ += dx;
  y_ += dy;
  xx_ += dx * dx;
  yy_ += dy * dy;
  xy_ += dx * dy;
}

region_shape region_moments::shape(int width, int height) const {
  const double n = pixel_count_;
  // A covariance does not change when all points are shifted, so the offsets serve as they are;
  // only the centre needs the origin added back.
  const principal_axes axes = axes_of((n * xx_ - x_ * x_) / (n * n), (n * yy_ - y_ * y_) / (n * n),
                                      (n * xy_ - x_ * y_) / (n * n));
  // The box has to hold both axes, so each half side is the longer of their two projections.
  const auto half_side = [&](double axis::*along) {
    return std::max(std::abs(round_to_pixel(axes.major.*along * axes.major.half_length())),
                    std::abs(round_to_pixel(axes.minor.*along * axes.minor.half_length())));
  };
  const int hx = half_side(&axis::x);
  const int hy = half_side(&axis::y);
  const int left = std::max(0, round_to_pixel(origin_.x + x_ / n) - hx);
  const int top = std::max(0, round_to_pixel(origin_.y + y_ / n) - hy);

  const int half_image = std::max(width, height) / 2;
  // A ratio of 25 between variances is one of 5 between lengths. If the longer side is 320 pixels,
  // the minor half length must reach 0.05 * 160 = 8.
  const bool is_stout = axes.major.variance <= max_elongation * axes.minor.variance &&
                        axes.minor.half_length() >= min_thickness * half_image;
  const bool is_compact = n >= min_fill * static_cast<double>(rect_area(extent_));
  const bool is_large = rect_width(extent_) >= width / max_extents_per_side &&
                        rect_height(extent_) >= height / max_extents_per_side;
  return {{left, top, std::min(2 * hx, width - left), std::min(2 * hy, height - top)},
          is_stout && is_compact && is_large};
}

}  // namespace kob::object_tracking
