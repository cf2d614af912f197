/**
 * @file
 * Finds the mouth in a face rectangle: the point halfway between its corners.
 *
 * The rectangle and its angle are those of face detection, as for kob/eye_detection.h.
 *
 * @code
 * static uint8_t pixels[640 * 480];
 * const kob_image frame = {pixels, sizeof pixels, 640, 480, kob_image_format_gray, 640, 0};
 * const kob_rect face = {240, 140, 400, 300};
 * kob_mouth_detection* detection = NULL;
 * kob_mouth_detection_result found;
 * if (kob_mouth_detection_create(NULL, &detection) != kob_success) return;
 * if (kob_mouth_detection_run(detection, &frame, &face, 0, &found) == kob_success) {
 *   printf("the mouth is at %d, %d\n", found.mouth.x, found.mouth.y);
 * }
 * kob_mouth_detection_destroy(detection);
 * @endcode
 */
#ifndef KOB_MOUTH_DETECTION_H
#define KOB_MOUTH_DETECTION_H

#include "kob/config.h"
#include "kob/image.h"

KOB_BEGIN_DECLS

/** The read-only start of a handle. It has eye detection's two limits, and applies neither. */
typedef struct kob_mouth_detection {
  kob_version version;
  float face_width_ratio_limit;
  float rip_tolerance;
} kob_mouth_detection;

typedef struct kob_mouth_detection_result {
  kob_point mouth; /**< Halfway between the corners, to the nearest pixel; halves round up. */
  /**
   * Of the less certain corner: mostly above 440 for a mouth and below it for something else; -9
   * when nothing was found and its point is a guess.
   */
  int32_t confidence;
} kob_mouth_detection_result;

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_mouth_detection_get_default_config(kob_config* config);

/**
 * Makes a handle, which the caller releases with kob_mouth_detection_destroy().
 * @param config NULL for the default.
 * @return kob_success; kob_err_invalid_argument for a NULL `handle`; kob_err_not_supported for
 *         another version or an acceleration; kob_err_nomem.
 */
KOB_API kob_err kob_mouth_detection_create(const kob_config* config, kob_mouth_detection** handle);

/** NULL does nothing. */
KOB_API void kob_mouth_detection_destroy(kob_mouth_detection* handle);

/**
 * Changes nothing, as no run depends on an earlier one.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_mouth_detection_reset(kob_mouth_detection* handle);

/**
 * Locates the mouth of one face. `result` is written only on success.
 * @param image     Of any format. All but nv12, nv21 and gray are first converted as a whole.
 * @param face      May lie anywhere. With all four fields 0 nothing is searched, and the result is
 *                  all 0.
 * @param rip_angle The face's clockwise roll in degrees, relative to the image's `rotation`.
 * @return kob_success; kob_err_invalid_argument for NULL or an empty or unsound image;
 *         kob_err_not_supported for an unknown format; kob_err_nomem.
 */
KOB_API kob_err kob_mouth_detection_run(kob_mouth_detection* handle, const kob_image* image,
                                        const kob_rect* face, int32_t rip_angle,
                                        kob_mouth_detection_result* result);

KOB_END_DECLS

#endif
