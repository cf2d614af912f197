/**
 * @file
 * Scores a smile, given the two eye points of a face.
 *
 * The points come from eye detection or face recognition, and tell the face's size and roll. In a
 * preview stream a face counts as smiling only from its fourth smiling frame in a row, so that a
 * passing expression does not release the shutter.
 *
 * @code
 * static uint8_t pixels[640 * 480];
 * const kob_image frame = {pixels, sizeof pixels, 640, 480, kob_image_format_gray, 640, 0};
 * const kob_point left_eye = {285, 193}, right_eye = {355, 193};
 * const int32_t tracking_id = 0;  // of the first face that face detection follows
 * kob_smile_detection* detection;
 * kob_smile_detection_result smile;
 * if (kob_smile_detection_create(NULL, &detection) != kob_success) return;
 * if (kob_smile_detection_run_in_preview(detection, &frame, &left_eye, &right_eye, tracking_id + 1,
 *                                        &smile) == kob_success && smile.is_smiling) {
 *   puts("click");
 * }
 * kob_smile_detection_destroy(detection);
 * @endcode
 */
#ifndef KOB_SMILE_DETECTION_H
#define KOB_SMILE_DETECTION_H

#include "kob/config.h"
#include "kob/image.h"

KOB_BEGIN_DECLS

/** The read-only start of a handle. */
typedef struct kob_smile_detection {
  kob_version version;
  int32_t default_threshold; /**< 48 */
  int32_t reserved;          /**< 45; nothing reads it. */
} kob_smile_detection;

typedef struct kob_smile_detection_parameters {
  int32_t threshold; /**< Positive. A face smiles when its score is at least this. */
} kob_smile_detection_parameters;

typedef struct kob_smile_detection_result {
  int32_t score; /**< From 0, surely no smile, over 48, undecided, to 100, surely a smile. */
  kob_bool is_smiling;
} kob_smile_detection_result;

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_smile_detection_get_default_config(kob_config* out);

/**
 * Makes a handle, which the caller releases with kob_smile_detection_destroy().
 * @param config NULL for the default.
 * @return kob_success; kob_err_invalid_argument for a NULL `out`; kob_err_not_supported for another
 *         version or an acceleration; kob_err_nomem.
 */
KOB_API kob_err kob_smile_detection_create(const kob_config* config, kob_smile_detection** out);

/** NULL does nothing. */
KOB_API void kob_smile_detection_destroy(kob_smile_detection* handle);

/**
 * @return kob_success, or kob_err_invalid_argument for NULL or a threshold below 1, which leaves
 *         the present one.
 */
KOB_API kob_err kob_smile_detection_set_parameters(kob_smile_detection* handle,
                                                   const kob_smile_detection_parameters* params);

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_smile_detection_get_parameters(kob_smile_detection* handle,
                                                   kob_smile_detection_parameters* out);

/**
 * Forgets the faces of the preview stream, and keeps the parameters. Call it whenever face
 * detection starts a new stream, which gives the old ids to other faces.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_smile_detection_reset(kob_smile_detection* handle);

/**
 * Scores one face of a still image, and leaves the preview stream alone. `result` is written only
 * on success.
 * @param image    Of any format. All but nv12, nv21 and gray are first converted as a whole.
 * @param left_eye The one on the image's left when the face is upright. The points may lie
 *                 anywhere; what is outside the image counts as black.
 * @return kob_success; kob_err_invalid_argument for NULL or an empty or unsound image;
 *         kob_err_not_supported for an unknown format; kob_err_nomem.
 */
KOB_API kob_err kob_smile_detection_run_in_image(kob_smile_detection* handle,
                                                 const kob_image* image, const kob_point* left_eye,
                                                 const kob_point* right_eye,
                                                 kob_smile_detection_result* result);

/**
 * Scores one face of a preview frame. The score is the frame's own; `is_smiling` needs four smiling
 * calls in a row with this id. The handle remembers the 30 faces seen last, and keeps the gray copy
 * of a converted frame.
 * @param tracking_id Face detection's id **plus 1**: it counts from 0, and here 0 judges the frame
 *                    alone, without any history.
 * @return As kob_smile_detection_run_in_image(); kob_err_invalid_argument also for a negative id.
 */
KOB_API kob_err kob_smile_detection_run_in_preview(kob_smile_detection* handle,
                                                   const kob_image* image,
                                                   const kob_point* left_eye,
                                                   const kob_point* right_eye, int32_t tracking_id,
                                                   kob_smile_detection_result* result);

KOB_END_DECLS

#endif
