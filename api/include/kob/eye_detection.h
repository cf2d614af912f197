/**
 * @file
 * Finds the centres of both eyes in a face rectangle, open or closed, with or without glasses.
 *
 * The rectangle and its angle are those of face detection. One from another source should be a
 * square that has the eyes near (0.28, 0.33) and (0.72, 0.33) of its side when the face is upright.
 * The face needs a ninth of that side as a margin inside the image; nearer the border the points
 * get less exact. They are what blink detection, smile detection and face recognition take.
 *
 * @code
 * static uint8_t pixels[640 * 480];
 * const kob_image frame = {pixels, sizeof pixels, 640, 480, kob_image_format_gray, 640, 0};
 * const kob_rect face = {240, 140, 400, 300};
 * kob_eye_detection* detection = NULL;
 * kob_eye_detection_result eyes;
 * if (kob_eye_detection_create(NULL, &detection) != kob_success) return;
 * if (kob_eye_detection_run(detection, &frame, &face, 0, &eyes) == kob_success &&
 *     eyes.confidence > 440) {
 *   printf("an eye at %d, %d\n", eyes.left_eye.x, eyes.left_eye.y);
 * }
 * kob_eye_detection_destroy(detection);
 * @endcode
 */
#ifndef KOB_EYE_DETECTION_H
#define KOB_EYE_DETECTION_H

#include "kob/config.h"
#include "kob/image.h"

KOB_BEGIN_DECLS

/** The read-only start of a handle. */
typedef struct kob_eye_detection {
  kob_version version;
  float face_width_ratio_limit; /**< 3.5: the widest plausible face, in eye distances. */
  float rip_tolerance;          /**< 27.5: degrees that the eye line may be off the face's angle. */
} kob_eye_detection;

typedef struct kob_eye_detection_result {
  kob_point left_eye; /**< The one on the image's left when the face is upright. */
  kob_point right_eye;
  /**
   * Of the less certain eye: 480 or more for a clear one, mostly less than 440 for something else,
   * and -9 when nothing was found and its point is a guess. -1 when the pair breaks one of the
   * handle's two limits; a debug line then tells which.
   */
  int32_t confidence;
} kob_eye_detection_result;

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_eye_detection_get_default_config(kob_config* config);

/**
 * Makes a handle, which the caller releases with kob_eye_detection_destroy().
 * @param config NULL for the default.
 * @return kob_success; kob_err_invalid_argument for a NULL `handle`; kob_err_not_supported for
 *         another version or an acceleration; kob_err_nomem.
 */
KOB_API kob_err kob_eye_detection_create(const kob_config* config, kob_eye_detection** handle);

/** NULL does nothing. */
KOB_API void kob_eye_detection_destroy(kob_eye_detection* handle);

/**
 * Changes nothing, as no run depends on an earlier one.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_eye_detection_reset(kob_eye_detection* handle);

/**
 * Locates the eyes of one face. `result` is written only on success.
 * @param image     Of any format. All but nv12, nv21 and gray are first converted as a whole.
 * @param face      May lie anywhere. With all four fields 0 nothing is searched: the points are
 *                  (0, 0), and the confidence is 0, or -1 for a `rip_angle` beyond the tolerance.
 * @param rip_angle The face's clockwise roll in degrees, relative to the image's `rotation`.
 * @return kob_success; kob_err_invalid_argument for NULL or an empty or unsound image;
 *         kob_err_not_supported for an unknown format; kob_err_nomem.
 */
KOB_API kob_err kob_eye_detection_run(kob_eye_detection* handle, const kob_image* image,
                                      const kob_rect* face, int32_t rip_angle,
                                      kob_eye_detection_result* result);

KOB_END_DECLS

#endif
