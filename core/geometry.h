// Rectangles and points by value. Results that would leave 32 bits stop at the nearest limit.
#pragma once

#include "core/arithmetic.h"
#include "kob/geometry.h"

constexpr bool operator==(const kob_point& a, const kob_point& b) {
  return a.x == b.x && a.y == b.y;
}

constexpr bool operator==(const kob_rect& a, const kob_rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace kob {

constexpr kob_point saturated_point(int64_t x, int64_t y) {
  return {saturate_to_int32(x), saturate_to_int32(y)};
}

constexpr kob_rect saturated_rect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return {saturate_to_int32(left), saturate_to_int32(top), saturate_to_int32(right),
          saturate_to_int32(bottom)};
}

constexpr int32_t rect_width(const kob_rect& r) {
  return saturate_to_int32(int64_t{r.right} - r.left);
}

constexpr int32_t rect_height(const kob_rect& r) {
  return saturate_to_int32(int64_t{r.bottom} - r.top);
}

constexpr int64_t rect_area(const kob_rect& r) { return int64_t{rect_width(r)} * rect_height(r); }

constexpr bool rect_is_empty(const kob_rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rounded down.
constexpr kob_point rect_centre(const kob_rect& r) {
  return saturated_point((int64_t{r.left} + r.right) >> 1, (int64_t{r.top} + r.bottom) >> 1);
}

// Inverted when the two do not meet.
constexpr kob_rect rect_intersection(const kob_rect& a, const kob_rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

constexpr void rect_zero(kob_rect& r) { r = {}; }

constexpr void rect_translate(kob_rect& r, int64_t dx, int64_t dy) {
  r = saturated_rect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// Adds `ratio` of the width and height, rounded, on every side.
constexpr void rect_grow_by_ratio(kob_rect& r, float ratio) {
  const int64_t dx = saturate_to_int32(static_cast<float>(rect_width(r)) * ratio + 0.5f);
  const int64_t dy = saturate_to_int32(static_cast<float>(rect_height(r)) * ratio + 0.5f);
  r = saturated_rect(r.left - dx, r.top - dy, r.right + dx, r.bottom + dy);
}

// Calls `visit(x, y)` for each point of the area, row by row.
constexpr void for_each_point(const kob_rect& area, auto visit) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) visit(x, y);
  }
}

}  // namespace kob
