/**
 * @file
 * Scores how closed each eye of a face is, given the two eye points.
 *
 * The points come from eye detection or face recognition, and tell the face's size and roll. Eyes
 * that look far down, so that no iris shows, count as closed.
 *
 * @code
 * static uint8_t pixels[640 * 480];
 * const kob_image frame = {pixels, sizeof pixels, 640, 480, kob_image_format_gray, 640, 0};
 * const kob_point left_eye = {285, 193}, right_eye = {355, 193};
 * kob_blink_detection* detection = NULL;
 * kob_blink_detection_result blink;
 * if (kob_blink_detection_create(NULL, &detection) != kob_success) return;
 * if (kob_blink_detection_run(detection, &frame, &left_eye, &right_eye, &blink) == kob_success &&
 *     (blink.left_blink || blink.right_blink)) {
 *   puts("take another one");
 * }
 * kob_blink_detection_destroy(detection);
 * @endcode
 */
#ifndef KOB_BLINK_DETECTION_H
#define KOB_BLINK_DETECTION_H

#include "kob/config.h"
#include "kob/image.h"

KOB_BEGIN_DECLS

/** The read-only start of a handle. */
typedef struct kob_blink_detection {
  kob_version version;
  int32_t default_threshold; /**< 50. */
  int32_t reserved;          /**< 45; nothing reads it. */
} kob_blink_detection;

typedef struct kob_blink_detection_parameters {
  int32_t threshold; /**< 1..99. An eye blinks when its score is above it. */
} kob_blink_detection_parameters;

/** Left and right are the points that were passed as such. */
typedef struct kob_blink_detection_result {
  int32_t left_score; /**< From 0, surely open, over 50, undecided, to 100, surely closed. */
  kob_bool left_blink;
  int32_t right_score;
  kob_bool right_blink;
} kob_blink_detection_result;

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_blink_detection_get_default_config(kob_config* config);

/**
 * Makes a handle, which the caller releases with kob_blink_detection_destroy().
 * @param config NULL for the default.
 * @return kob_success; kob_err_invalid_argument for a NULL `handle`; kob_err_not_supported for
 *         another version or an acceleration; kob_err_nomem.
 */
KOB_API kob_err kob_blink_detection_create(const kob_config* config, kob_blink_detection** handle);

/** NULL does nothing. */
KOB_API void kob_blink_detection_destroy(kob_blink_detection* handle);

/**
 * @return kob_success, or kob_err_invalid_argument for NULL or a threshold out of range, which
 *         leaves the present one.
 */
KOB_API kob_err kob_blink_detection_set_parameters(
    kob_blink_detection* handle, const kob_blink_detection_parameters* parameters);

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_blink_detection_get_parameters(kob_blink_detection* handle,
                                                   kob_blink_detection_parameters* parameters);

/**
 * Changes nothing, as no run depends on an earlier one.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_blink_detection_reset(kob_blink_detection* handle);

/**
 * Scores both eyes. `result` is written only on success.
 * @param image    Of any format. All but nv12, nv21 and gray are first converted as a whole.
 * @param left_eye The one on the image's left when the face is upright. The points may lie
 *                 anywhere; what is outside the image counts as black.
 * @return kob_success; kob_err_invalid_argument for NULL or an empty or unsound image;
 *         kob_err_not_supported for an unknown format; kob_err_invalid_status for points less than
 *         4 pixels apart; kob_err_nomem.
 */
KOB_API kob_err kob_blink_detection_run(kob_blink_detection* handle, const kob_image* image,
                                        const kob_point* left_eye, const kob_point* right_eye,
                                        kob_blink_detection_result* result);

KOB_END_DECLS

#endif
