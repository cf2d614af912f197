// The square frame that every face is mapped onto, and where in it each point is looked for.
#pragma once

#include "image/similarity.h"

namespace kob::face_features {

// The working region of a face spans these coordinates, in x and in y.
inline constexpr int region_start = 40;
inline constexpr int region_end = 120;

// Both ends belong to it.
struct interval {
  int first;
  int last;

  constexpr int count() const { return last - first + 1; }
  constexpr int middle() const { return (first + last) >> 1; }
  constexpr interval moved(int by) const { return {first + by, last + by}; }
};

// The window that a point model slides, and the frame positions that its point may take.
struct point_layout {
  int window_width;
  int window_height;
  kob_point point;  // within the window
  interval x_range;
  interval y_range;

  constexpr point_layout mirrored() const {
    constexpr int both_ends = region_start + region_end;
    return {window_width,
            window_height,
            {window_width - 1 - point.x, point.y},
            {both_ends - x_range.last, both_ends - x_range.first},
            y_range};
  }
};

// These lie on the image's left; their twins are their mirror images.
inline constexpr point_layout eye_layout = {24, 32, {12, 18}, {56, 75}, {53, 74}};
inline constexpr point_layout mouth_corner_layout = {17, 17, {8, 6}, {48, 77}, {89, 112}};

// The part of the frame that the windows of a point and its twin can reach.
struct working_geometry {
  kob_point origin;
  int width;
  int height;

  // The corners of the working region, counted from the origin.
  constexpr point_pair target_points() const {
    return {{region_start - origin.x, region_start - origin.y},
            {region_end - origin.x, region_end - origin.y}};
  }

  // The top-left positions of a model's window, counted from the origin.
  constexpr interval scan_x(const point_layout& layout) const {
    return layout.x_range.moved(-origin.x - layout.point.x);
  }
  constexpr interval scan_y(const point_layout& layout) const {
    return layout.y_range.moved(-origin.y - layout.point.y);
  }
};

constexpr working_geometry prepare_geometry(const point_layout& left) {
  const point_layout right = left.mirrored();
  const kob_point origin = {left.x_range.first - left.point.x, left.y_range.first - left.point.y};
  return {origin, right.x_range.last + right.window_width - right.point.x - origin.x,
          left.y_range.last + left.window_height - left.point.y - origin.y};
}

}  // namespace kob::face_features
