/*
 * Turns the corners of a face's rectangle, places the working region by such a pair of corners,
 * and takes points found in the warped image back to the source. A region has to serve both for
 * the warp and for the way back, or the points land elsewhere.
 */
#include "module/engines/face_features/points/face_region.h"

#include "core/geometry.h"
#include "core/trigonometry.h"

namespace kob::face_features {
namespace {

constexpr int region_shift_y = 85;                          // Q10, of the box's height
constexpr int region_spread = 808;                          // Q10
constexpr int region_margin = (1024 - region_spread) >> 1;  // Q10, on each side

}  // namespace

point_pair turned_box(const kob_rect& face, int64_t degrees) {
  const int64_t cosine = cos_degree(reduce_degree(degrees));
  const int64_t sine = sin_degree(reduce_degree(degrees));
  const kob_point centre = rect_centre(face);
  // Sine and cosine are Q16. With y pointing down this turns clockwise: at 90 degrees a corner at
  // (-50, -50) from the centre goes to (50, -50).
  const auto turned = [&](int64_t x, int64_t y) {
    x -= centre.x;
    y -= centre.y;
    return saturated_point(centre.x + ((x * cosine - y * sine) >> 16),
                           centre.y + ((x * sine + y * cosine) >> 16));
  };
  return {turned(face.left, face.top), turned(face.right, face.bottom)};
}

point_pair working_region(const point_pair& box, int width, int height) {
  const wide_point span = span_of(box);
  const int64_t drop = (region_shift_y * -span.y) >> 10;
  const wide_point margin = {(span.x * region_margin) >> 10, (span.y * region_margin) >> 10};
  // The clamp needs a width and a height of at least 1. Each corner is clamped by itself, so a
  // region that crosses an edge changes its proportions.
  const auto inside = [&](int64_t x, int64_t y) {
    return saturated_point(std::clamp<int64_t>(x, 0, width - 1),
                           std::clamp<int64_t>(y, 0, height - 1));
  };
  return {inside(box.first.x + margin.x, box.first.y + drop + margin.y),
          inside(box.second.x - margin.x, box.second.y + drop - margin.y)};
}

point_pair halved(const point_pair& pair) {
  const wide_point middle = middle_of(pair);
  const auto halfway = [&](kob_point p) {
    // With the middle at 80, the ends 40 and 120 become 60 and 100.
    return saturated_point((p.x + middle.x + 1) >> 1, (p.y + middle.y + 1) >> 1);
  };
  return {halfway(pair.first), halfway(pair.second)};
}

kob_point map_point_by_2points(kob_point point, const point_pair& from, const point_pair& to) {
  const similarity transform(from, to);
  const wide_point position = transform.position_of(point.x, point.y);
  // Half a unit makes the division round: 2.5 units become 3.
  const int64_t half = transform.unit >> 1;
  return saturated_point((position.x + half) / transform.unit,
                         (position.y + half) / transform.unit);
}

}  // namespace kob::face_features
