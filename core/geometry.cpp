/*
 * Exported rectangle and point functions over the helpers in the header. They tolerate null
 * pointers, answering with an error code, false or no change. Right and bottom edges lie outside a
 * rectangle, and y grows downward.
 */
#include "core/geometry.h"

#include <cstdlib>

#include "core/trigonometry.h"

using namespace kob;

// Rectangles that only touch do not intersect: 0..10 and 10..20 share no column.
kob_bool kob_rect_is_intersecting(const kob_rect* a, const kob_rect* b) {
  return a && b && b->left < a->right && a->left < b->right && b->top < a->bottom &&
         a->top < b->bottom;
}

kob_err kob_rect_get_intersecting_rect(const kob_rect* a, const kob_rect* b, kob_rect* out) {
  if (!a || !b || !out) return kob_err_invalid_argument;
  *out = rect_intersection(*a, *b);
  return kob_success;
}

int32_t kob_rect_get_intersecting_area(const kob_rect* a, const kob_rect* b) {
  if (!a || !b) return kob_err_invalid_argument;
  const kob_rect common = rect_intersection(*a, *b);
  // Without the empty test, rectangles apart on both axes would get a positive area, as two
  // inverted sides of -10 multiply to 100.
  return rect_is_empty(common) ? 0 : kob_rect_get_area(&common);
}

int32_t kob_rect_get_area(const kob_rect* r) {
  return r ? saturate_to_int32(rect_area(*r)) : kob_err_invalid_argument;
}

kob_err kob_rect_get_bounding_rect(const kob_rect* a, const kob_rect* b, kob_rect* out) {
  if (!a || !b || !out) return kob_err_invalid_argument;
  *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
          std::max(a->bottom, b->bottom)};
  return kob_success;
}

kob_err kob_rect_move(kob_rect* r, int32_t dx, int32_t dy) {
  if (!r) return kob_err_invalid_argument;
  rect_translate(*r, dx, dy);
  return kob_success;
}

kob_err kob_rect_clip(kob_rect* r, const kob_rect* bounds) {
  if (!r || !bounds) return kob_err_invalid_argument;
  *r = rect_intersection(*r, *bounds);
  // Only an inverted result is zeroed. Clipping 0..10 to 10..20 leaves an empty 10..10 in place.
  if (r->right < r->left || r->bottom < r->top) rect_zero(*r);
  return kob_success;
}

// Only the centre turns. The result is an upright square around it, sized by r's width alone;
// halving rounds down, so width 5 gives side 4.
void kob_rect_rotate(kob_rect* out, const kob_rect* r, const kob_point* centre, int32_t angle) {
  if (!out || !r || !centre) return;
  kob_point c = rect_centre(*r);
  kob_point_rotate(&c, &c, centre, angle);
  const int64_t half = (int64_t{r->right} - r->left) >> 1;
  *out = saturated_rect(c.x - half, c.y - half, c.x + half, c.y + half);
}

void kob_rect_scale(kob_rect* out, const kob_rect* r, uint32_t numerator, uint32_t denominator) {
  if (!out || !r) return;
  // Multiplying first keeps precision, and the product of a 32-bit coordinate and numerator fits
  // in 64 bits. A zero denominator leaves the coordinates unscaled.
  const auto scaled = [=](int64_t v) { return denominator != 0 ? v * numerator / denominator : v; };
  *out = saturated_rect(scaled(r->left), scaled(r->top), scaled(r->right), scaled(r->bottom));
}

kob_bool kob_point_inside_rect(const kob_point* p, const kob_rect* r) {
  return p && r && r->left <= p->x && p->x < r->right && r->top <= p->y && p->y < r->bottom;
}

void kob_point_rotate(kob_point* out, const kob_point* p, const kob_point* centre, int32_t angle) {
  if (!out || !p || !centre) return;
  const int64_t right = int64_t{p->x} - centre->x;
  // Measured upward, so that positive angles turn counterclockwise on screen. The shift by 16
  // below removes the scale of the sine and cosine. Inputs are read before the result is written,
  // so out may be p.
  const int64_t up = int64_t{centre->y} - p->y;
  const int64_t cosine = cos_degree(angle);
  const int64_t sine = sin_degree(angle);
  *out = saturated_point(centre->x + ((right * cosine - up * sine) >> 16),
                         centre->y - ((right * sine + up * cosine) >> 16));
}

int32_t kob_point_dist(const kob_point* a, const kob_point* b) {
  if (!a || !b) return kob_err_invalid_argument;
  // Clamping each difference to 31 bits keeps the sum of squares within int64_t. The distance is
  // at least 1, even between equal points, because isqrt never returns 0.
  const int64_t dx = saturate_to_int32(std::abs(int64_t{a->x} - b->x));
  const int64_t dy = saturate_to_int32(std::abs(int64_t{a->y} - b->y));
  return isqrt(dx * dx + dy * dy);
}
