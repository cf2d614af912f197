// The similarity transform that two pairs of points define, in exact integers.
#pragma once

#include <cstdint>

#include "kob/geometry.h"

namespace kob {

struct point_pair {
  kob_point first;
  kob_point second;
};

struct wide_point {
  int64_t x;
  int64_t y;
};

// From the second point to the first.
constexpr wide_point span_of(const point_pair& p) {
  return {int64_t{p.first.x} - p.second.x, int64_t{p.first.y} - p.second.y};
}

// Rounded up.
constexpr wide_point middle_of(const point_pair& p) {
  return {(int64_t{p.first.x} + p.second.x + 1) >> 1, (int64_t{p.first.y} + p.second.y + 1) >> 1};
}

// Maps destination pixels to source positions, which count in 1 / unit of a pixel.
struct similarity {
  // The points of `to` differ, and are less than 16384 pixels apart.
  constexpr similarity(const point_pair& from, const point_pair& to)
      : src_middle(middle_of(from)), dst_middle(middle_of(to)) {
    const wide_point s = span_of(from);
    const wide_point d = span_of(to);
    unit = d.x * d.x + d.y * d.y;
    cosine = d.x * s.x + d.y * s.y;
    sine = d.y * s.x - d.x * s.y;
  }

  constexpr wide_point position_of(int x, int y) const {
    const int64_t dx = x - dst_middle.x;
    const int64_t dy = y - dst_middle.y;
    return {src_middle.x * unit + cosine * dx + sine * dy,
            src_middle.y * unit + cosine * dy - sine * dx};
  }

  wide_point src_middle;
  wide_point dst_middle;
  int64_t unit;
  int64_t cosine;
  int64_t sine;
};

}  // namespace kob
