// The 27 landmarks of a face. Left and right are the image's.
//
//    0  1  2   left brow: inner end, middle, outer end         3  4  5   right brow
//    6  7  8  9   left eye: inner corner, top, outer, bottom   10 11 12 13   right eye
//   14 15 16 17   down the nose, from between the eyes to its tip
//   18 19 20   below the nose: left, centre, right
//   21 22 23   mouth: left corner, centre, right corner        24   below the lower lip
//   25 26   left and right brow, between the middle and the outer end
#pragma once

#include <array>

#include "module/engines/face_recognition/point.h"

namespace kob::face_recognition {

inline constexpr int landmark_count = 27;

using face_shape = std::array<point, landmark_count>;

// An eye is the four landmarks from this one on.
enum class eye { left = 6, right = 10 };

point eye_centre(const face_shape& shape, eye which);

// A rectangle between pixels.
struct box {
  point min;
  point max;

  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  point centre() const { return (min + max) * 0.5f; }
};

constexpr box to_box(const kob_rect& r) {
  return {to_point({r.left, r.top}), to_point({r.right, r.bottom})};
}

point fld_shape_centroid(const face_shape& shape);
box fld_shape_extent(const face_shape& shape);
face_shape fld_translate_shape(face_shape shape, point offset);
face_shape fld_scale_shape(face_shape shape, float factor);
face_shape fld_apply_fit(face_shape shape, const similarity_transform& fit);

// The mean shape, as high as `rect` and with its centroid at the centre.
face_shape fld_place_mean_shape(const kob_rect& rect, const face_shape& mean_shape);

// About its centroid, clockwise.
face_shape fld_rotate_shape(const face_shape& shape, int32_t degrees);

// The extent with a quarter of its height added on every side, but not beyond 0.
box fld_shape_bounds(const face_shape& shape);

// Of the eye line, in degrees.
int32_t fld_shape_roll(const face_shape& shape);

// The mean distance between like landmarks, in eye distances of `a`.
float fld_shape_distance(const face_shape& a, const face_shape& b);

// The least-squares fit of one shape onto another.
similarity_transform fld_fit_similarity(const face_shape& from, const face_shape& to);

}  // namespace kob::face_recognition
