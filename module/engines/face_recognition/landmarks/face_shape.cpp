/*
 * Geometry on landmark shapes, without any state: shapes come in unchanged and results go out as
 * new values. The small steps (centroid, extent, translation, scaling) are combined to place the
 * mean shape, to bound a shape, and to fit one shape onto another. Roll and distance both rest on
 * the line between the eye centres, which is taken in whole pixels.
 */
#include "module/engines/face_recognition/landmarks/face_shape.h"

#include <numbers>
#include <numeric>
#include <span>

#include "core/trigonometry.h"

namespace kob::face_recognition {
namespace {

std::span<const point, 4> eye_points(const face_shape& shape, eye which) {
  return std::span(shape).subspan(static_cast<size_t>(which)).first<4>();
}

// In whole pixels, from the left eye to the right.
kob_point fld_eye_centres_offset(const face_shape& shape) {
  // Each landmark is brought to whole pixels before the sum, and the division drops the fraction:
  // 10, 11, 12 and 14 add up to 47 and give 11. The sums are 64 bits wide so that four extreme
  // coordinates cannot overflow.
  const auto centre = [&](eye which) {
    int64_t x = 0;
    int64_t y = 0;
    for (const point p : eye_points(shape, which)) {
      x += to_pixel(p.x);
      y += to_pixel(p.y);
    }
    return std::pair(x / 4, y / 4);
  };
  const auto [left_x, left_y] = centre(eye::left);
  const auto [right_x, right_y] = centre(eye::right);
  return saturated_point(right_x - left_x, right_y - left_y);
}

face_shape centred(const face_shape& shape) {
  return fld_translate_shape(shape, fld_shape_centroid(shape) * -1);
}

// Centred, and one unit high.
face_shape fld_normalize_shape(const face_shape& shape) {
  const face_shape about_origin = centred(shape);
  // The height divides, so the landmarks must not all lie on one horizontal line. A shape 50
  // pixels high is scaled by 0.02.
  return fld_scale_shape(about_origin, 1 / fld_shape_extent(about_origin).height());
}

}  // namespace

point eye_centre(const face_shape& shape, eye which) {
  const auto points = eye_points(shape, which);
  return std::accumulate(points.begin(), points.end(), point{}) * 0.25f;
}

point fld_shape_centroid(const face_shape& shape) {
  const point sum = std::accumulate(shape.begin(), shape.end(), point{});
  return {sum.x / landmark_count, sum.y / landmark_count};
}

box fld_shape_extent(const face_shape& shape) {
  // minmax returns copies of the outermost landmarks, and only the coordinate compared is used
  // from each.
  const auto [left, right] = std::ranges::minmax(shape, {}, &point::x);
  const auto [top, bottom] = std::ranges::minmax(shape, {}, &point::y);
  return {{left.x, top.y}, {right.x, bottom.y}};
}

face_shape fld_translate_shape(face_shape shape, point offset) {
  for (point& p : shape) p = p + offset;
  return shape;
}

face_shape fld_scale_shape(face_shape shape, float factor) {
  for (point& p : shape) p = p * factor;
  return shape;
}

face_shape fld_apply_fit(face_shape shape, const similarity_transform& fit) {
  for (point& p : shape) p = fit(p);
  return shape;
}

face_shape fld_place_mean_shape(const kob_rect& rect, const face_shape& mean_shape) {
  const box place = to_box(rect);
  // Scaling works about the origin, so it has to come before the move; the other way round it
  // would shift the centroid off the rectangle's centre.
  return fld_translate_shape(fld_scale_shape(fld_normalize_shape(mean_shape), place.height()),
                             place.centre());
}

face_shape fld_rotate_shape(const face_shape& shape, int32_t degrees) {
  const double radians = std::numbers::pi_v<float> * static_cast<float>(degrees) / 180;
  const point centroid = fld_shape_centroid(shape);
  // The centroid is both the source and the target of the transform, so it stays in place while
  // the rest turns about it.
  return fld_apply_fit(shape, {centroid, centroid, static_cast<float>(std::cos(radians)),
                               static_cast<float>(std::sin(radians))});
}

box fld_shape_bounds(const face_shape& shape) {
  const box extent = fld_shape_extent(shape);
  // The height sets the margin on both axes: an extent 100 pixels high grows by 25 on each side.
  // Only the lower bounds are clamped, as the image's size is not known here, so the box may reach
  // past the right and bottom edges.
  const auto margin = static_cast<float>(to_pixel(extent.height() * 0.25f));
  return {{std::max(extent.min.x - margin, 0.0f), std::max(extent.min.y - margin, 0.0f)},
          extent.max + point{margin, margin}};
}

int32_t fld_shape_roll(const face_shape& shape) {
  const kob_point eye_line = fld_eye_centres_offset(shape);
  return atan2_degree(eye_line.y, eye_line.x);
}

float fld_shape_distance(const face_shape& a, const face_shape& b) {
  const auto norm = [](double x, double y) { return std::sqrt(x * x + y * y); };
  double sum = 0;
  for (int i = 0; i < landmark_count; ++i) sum += norm(a[i].x - b[i].x, a[i].y - b[i].y);
  const kob_point eye_line = fld_eye_centres_offset(a);
  // If all landmarks are 5 pixels off and the eyes of `a` are 50 apart, the result is 0.1. Only
  // `a` sets the unit, so swapping the shapes can change the result. The small term keeps the
  // division finite when the eye centres coincide.
  return static_cast<float>(sum / landmark_count / (norm(eye_line.x, eye_line.y) + 1e-6));
}

// With both shapes centred, the best scale times cosine is the sum of dot products over the
// squared norm of the source, and scale times sine the same with cross products. A target that is
// the source doubled gives 2 and 0. The landmarks of `from` must not all coincide, or the norm is
// zero.
similarity_transform fld_fit_similarity(const face_shape& from, const face_shape& to) {
  const face_shape source = centred(from);
  const face_shape target = centred(to);
  float along = 0;
  float across = 0;
  float squared_norm = 0;
  for (int i = 0; i < landmark_count; ++i) {
    along += dot(source[i], target[i]);
    across += cross(source[i], target[i]);
    squared_norm += dot(source[i], source[i]);
  }
  return {fld_shape_centroid(from), fld_shape_centroid(to), along / squared_norm,
          across / squared_norm};
}

}  // namespace kob::face_recognition
