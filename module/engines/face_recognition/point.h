// Positions between pixels, and the maps that keep shapes.
#pragma once

#include <cmath>

#include "core/geometry.h"

namespace kob::face_recognition {

struct point {
  float x;
  float y;

  friend constexpr point operator+(point a, point b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr point operator-(point a, point b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr point operator*(point p, float factor) { return {p.x * factor, p.y * factor}; }
};

constexpr float dot(point a, point b) { return a.x * b.x + a.y * b.y; }
constexpr float cross(point a, point b) { return a.x * b.y - a.y * b.x; }
inline float length(point p) { return std::sqrt(dot(p, p)); }

constexpr point to_point(kob_point p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// Adds a half and truncates: the nearest integer, except that negative values land one too high.
constexpr int32_t to_pixel(float value) { return saturate_to_int32(value + 0.5f); }
constexpr kob_point to_pixel(point p) { return {to_pixel(p.x), to_pixel(p.y)}; }

// Turns and scales about `from`, then moves `from` to `to`.
struct similarity_transform {
  point from;
  point to;
  float a;  // scale × cosine
  float b;  // scale × sine, clockwise on the screen

  constexpr point operator()(point p) const {
    const point r = p - from;
    return to + point{a * r.x - b * r.y, b * r.x + a * r.y};
  }
};

}  // namespace kob::face_recognition
