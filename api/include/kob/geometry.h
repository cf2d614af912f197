/**
 * @file
 * Points and rectangles in whole pixels, y growing downwards.
 *
 * Results that would leave 32 bits stop at the nearest limit. A function without a result does
 * nothing when an argument is NULL. Outputs may be the same records as inputs.
 *
 * @code
 * const kob_rect frame = {0, 0, 640, 480};
 * kob_rect face = {600, 100, 680, 180};
 * kob_rect_clip(&face, &frame);
 * printf("%d pixels in view\n", kob_rect_get_area(&face));
 * @endcode
 */
#ifndef KOB_GEOMETRY_H
#define KOB_GEOMETRY_H

#include "kob/types.h"

KOB_BEGIN_DECLS

typedef struct kob_point {
  int32_t x;
  int32_t y;
} kob_point;

/** `right` and `bottom` lie just outside the rectangle. */
typedef struct kob_rect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} kob_rect;

/** Whether two rectangles overlap; touching is not enough. False for NULL. */
KOB_API kob_bool kob_rect_is_intersecting(const kob_rect* a, const kob_rect* b);

/**
 * The common part of two rectangles; inverted when they have none.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_rect_get_intersecting_rect(const kob_rect* a, const kob_rect* b, kob_rect* out);

/** The area of the common part, 0 when there is none; kob_err_invalid_argument for NULL. */
KOB_API int32_t kob_rect_get_intersecting_area(const kob_rect* a, const kob_rect* b);

/** Width × height; kob_err_invalid_argument for NULL. */
KOB_API int32_t kob_rect_get_area(const kob_rect* r);

/**
 * The smallest rectangle around both.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_rect_get_bounding_rect(const kob_rect* a, const kob_rect* b, kob_rect* out);

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_rect_move(kob_rect* r, int32_t dx, int32_t dy);

/**
 * Cuts `r` to `bounds`; all four fields become 0 when it lies wholly outside.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_rect_clip(kob_rect* r, const kob_rect* bounds);

/** A square as wide as `r`, around the centre of `r` turned as by kob_point_rotate(). */
KOB_API void kob_rect_rotate(kob_rect* out, const kob_rect* r, const kob_point* centre,
                             int32_t angle);

/** Scales each coordinate, truncating toward zero. A denominator of 0 copies `r` unscaled. */
KOB_API void kob_rect_scale(kob_rect* out, const kob_rect* r, uint32_t numerator,
                            uint32_t denominator);

/** False for NULL. */
KOB_API kob_bool kob_point_inside_rect(const kob_point* p, const kob_rect* r);

/** Turns `p` about `centre` by whole degrees, counter-clockwise as seen on the screen. */
KOB_API void kob_point_rotate(kob_point* out, const kob_point* p, const kob_point* centre,
                              int32_t angle);

/** The distance as a near integer, at least 1; kob_err_invalid_argument for NULL. */
KOB_API int32_t kob_point_dist(const kob_point* a, const kob_point* b);

KOB_END_DECLS

#endif
