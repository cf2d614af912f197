// A face that was found, and the geometry of its rectangle.
#pragma once

#include "core/bounded_list.h"
#include "core/geometry.h"

namespace kob::face_detection {

inline constexpr int FD_MAX_SUPPORTED_FACES = 32;

struct fd_face {
  kob_rect rect{};
  int32_t rop_angle = 0;
  int32_t rip_angle = 0;
  int32_t score = 0;  // lower is better
  int32_t tracking_id = -1;
};

using face_list = bounded_list<fd_face, FD_MAX_SUPPORTED_FACES>;

// Whether the rectangles meet or touch once each has lost an eighth of its width on every side.
constexpr bool is_face_overlapping(const kob_rect& a, const kob_rect& b) {
  const auto core = [](const kob_rect& r) {
    const int64_t margin = rect_width(r) >> 3;
    return saturated_rect(r.left + margin, r.top + margin, r.right - margin, r.bottom - margin);
  };
  const kob_rect common = rect_intersection(core(a), core(b));
  return common.right >= common.left && common.bottom >= common.top;
}

// Grown about its centre, and cut off at 0 on the left and at the top.
constexpr kob_rect scale_rect(const kob_rect& rect, float factor) {
  const auto growth = [factor](int32_t extent) -> int64_t {
    const auto length = static_cast<float>(extent);
    return saturate_to_int32((factor * length - length) * 0.5f);
  };
  const int64_t dx = growth(rect_width(rect));
  const int64_t dy = growth(rect_height(rect));
  return saturated_rect(std::max<int64_t>(0, rect.left - dx), std::max<int64_t>(0, rect.top - dy),
                        rect.right + dx, rect.bottom + dy);
}

// The side in pixels of a face that takes `ratio` of an image's shorter side.
constexpr int32_t face_side(float ratio, int32_t width, int32_t height) {
  return saturate_to_int32(static_cast<float>(std::min(width, height)) * ratio);
}

}  // namespace kob::face_detection
