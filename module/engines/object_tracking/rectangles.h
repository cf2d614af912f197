// The tracker's rectangles: a corner and a size, in whole or fractional pixels.
#pragma once

#include <algorithm>

#include "core/arithmetic.h"

namespace kob::object_tracking {

template <typename T>
struct otrect {
  T x = 0;
  T y = 0;
  T width = 0;
  T height = 0;

  // One past the last column: x = 2 and width = 3 cover columns 2 to 4, and right() is 5.
  constexpr T right() const { return x + width; }
  constexpr T bottom() const { return y + height; }
  bool operator==(const otrect&) const = default;
};

using otrecti = otrect<int32_t>;
using otrectf = otrect<float>;

struct vector2f {
  float x = 0;
  float y = 0;
};

// Adds a half and truncates toward zero, so -0.7 gives 0 and -1.7 gives -1.
constexpr int32_t round_to_pixel(double value) { return saturate_to_int32(value + 0.5); }

constexpr otrectf otrecti_to_otrectf(const otrecti& r) {
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
          static_cast<float>(r.height)};
}

// Each field is rounded by itself, so the far edge can move: x = 1.5 and width = 2.5 end at 4, but
// become 2 and 3, which end at 5.
constexpr otrecti otrectf_to_otrecti(const otrectf& r) {
  return {round_to_pixel(r.x), round_to_pixel(r.y), round_to_pixel(r.width),
          round_to_pixel(r.height)};
}

constexpr otrecti truncated(const otrectf& r) {
  return {saturate_to_int32(r.x), saturate_to_int32(r.y), saturate_to_int32(r.width),
          saturate_to_int32(r.height)};
}

// The corner is scaled too, which suits a change of the whole frame's scale.
// scale_rect_about_centre() resizes a box in place.
constexpr otrectf operator*(const otrectf& r, float factor) {
  return {r.x * factor, r.y * factor, r.width * factor, r.height * factor};
}

constexpr otrectf operator/(const otrectf& r, float divisor) {
  return {r.x / divisor, r.y / divisor, r.width / divisor, r.height / divisor};
}

constexpr vector2f centre_of(const otrectf& r) {
  return {r.x + 0.5f * r.width, r.y + 0.5f * r.height};
}

constexpr otrectf scale_rect_about_centre(const otrectf& r, float s) {
  // For x = 10, width = 40 and s = 0.95 the result is x = 11 and width = 38, with the centre still
  // at 30.
  return {r.x + (r.width - s * r.width) * 0.5f, r.y + (r.height - s * r.height) * 0.5f, r.width * s,
          r.height * s};
}

// The rectangle moved into a frame of that size. Only a side longer than the frame's is cut.
template <typename T>
constexpr otrect<T> make_valid_rect(otrect<T> r, int width, int height) {
  const auto fit = [](T& start, T& length, T limit) {
    // The length is cut first, so that limit - length below cannot be negative. With a limit of
    // 100, a start of 90 and a length of 30 give a start of 70.
    length = std::min(length, limit);
    start = std::max(start, T{0});
    if (start + length > limit) start = limit - length;
  };
  fit(r.x, r.width, static_cast<T>(width));
  fit(r.y, r.height, static_cast<T>(height));
  return r;
}

// Widened before the multiplication, which could overflow 32 bits.
constexpr int64_t area_of(const otrecti& r) { return int64_t{r.width} * r.height; }

constexpr int64_t rect_overlap_area(const otrecti& a, const otrecti& b) {
  const int64_t width = std::min(a.right(), b.right()) - std::max(a.x, b.x);
  const int64_t height = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
  // Both sides are tested because two negative ones, from rectangles apart in both directions,
  // would multiply to a positive area.
  return width > 0 && height > 0 ? width * height : 0;
}

// Of the rectangles with their corners truncated.
constexpr int64_t rect_overlap_area(const otrectf& a, const otrectf& b) {
  const auto between_corners = [](const otrectf& r) {
    const otrecti whole = truncated(r);
    // The size comes from the truncated corners: x = 1.6 and width = 2.6 end at 4.2, so the width
    // is 4 - 1 = 3, not 2.
    return otrecti{whole.x, whole.y, saturate_to_int32(r.right()) - whole.x,
                   saturate_to_int32(r.bottom()) - whole.y};
  };
  return rect_overlap_area(between_corners(a), between_corners(b));
}

// Intersection over union.
constexpr float get_intersect_ratio(const otrecti& a, const otrecti& b) {
  const int64_t shared = rect_overlap_area(a, b);
  // Returning here also avoids 0 / 0 for two empty rectangles.
  if (shared == 0) return 0;
  return static_cast<float>(shared) / static_cast<float>(area_of(a) + area_of(b) - shared);
}

}  // namespace kob::object_tracking
