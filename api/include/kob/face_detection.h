/**
 * @file
 * Finds faces in photos, and follows them through a stream of preview frames. Faces may be frontal
 * or in profile, and rolled by any angle.
 *
 * A face's box is a square around its middle that does not turn with it. For an upright frontal
 * face the eye centres lie at (0.28, 0.33) and (0.72, 0.33) of the side. The eye, mouth and
 * recognition families take these boxes and angles as they are.
 *
 * The work is proportional to the number of poses searched (27 by default) and to
 * 1 / `min_face_ratio`², and hardly depends on the image's size. The luma of nv12, nv21 and gray
 * images is read in place; other formats cost a conversion.
 *
 * @code
 * static uint8_t pixels[640 * 480];
 * const kob_image frame = {pixels, sizeof pixels, 640, 480, kob_image_format_gray, 640, 0};
 * kob_face_detection* detection = NULL;
 * kob_face_detection_result faces[8];
 * if (kob_face_detection_create(NULL, &detection) != kob_success) return;
 * const int32_t count = kob_face_detection_run_in_image(detection, &frame, faces, 8);
 * for (int32_t i = 0; i < count; ++i) printf("%d, %d\n", faces[i].rect.left, faces[i].rect.top);
 * kob_face_detection_destroy(detection);
 * @endcode
 */
#ifndef KOB_FACE_DETECTION_H
#define KOB_FACE_DETECTION_H

#include "kob/config.h"
#include "kob/image.h"

KOB_BEGIN_DECLS

/** The read-only start of a handle. */
typedef struct kob_face_detection {
  kob_version version;
  int32_t max_supported_num_faces;  /**< 32. */
  int32_t min_supported_face_size;  /**< 32 pixels. */
  uint16_t max_supported_rip_range; /**< 180 degrees. */
  uint16_t rip_range_step;          /**< 30 degrees between the rolls searched. */
  uint16_t max_supported_rop_range; /**< 90 degrees. */
  uint16_t rop_range_step;          /**< 90 degrees between the turns searched. */
} kob_face_detection;

typedef struct kob_face_detection_parameters {
  /** The most faces found or followed: 1 to 32, by default 32. */
  uint32_t max_num_faces;
  /** The smallest face wanted over the image's shorter side: above 0, below 1, by default 0.076. */
  float min_face_ratio;
  /** Degrees of roll searched either way, to the nearest step: 0 to 180, by default 135. */
  uint16_t rip_range;
  /** 0 to 90, by default 90. Above 45, both profiles are searched as well as frontal faces. */
  uint16_t rop_range;
  /** The preview frames over which the poses are spread: at least 1, by default 30. */
  uint32_t num_rollover_frames;
} kob_face_detection_parameters;

typedef struct kob_face_detection_result {
  /** In the pixels of the image passed in. It may reach beyond them: clip it before use. */
  kob_rect rect;
  /** 50 to 100. A clear face gets about 70, and a false alarm seldom more than 60. */
  int32_t confidence;
  /**
   * The roll: -179 to 180 degrees clockwise, relative to the image's `rotation`. A face seen at
   * several rolls gets the whole degree nearest their mean direction, each roll counting as often
   * as it was seen; where they cancel out, as upright and upside down equally often, the roll of
   * its surest sighting.
   */
  int32_t rip_angle;
  /**
   * The turn of the head: 0 is frontal, **90 looks to the image's right** and -90 to its left,
   * once the roll is undone. Values between tell how the frontal and the profile search shared it.
   */
  int32_t rop_angle;
  /**
   * -1 in a still image. In preview it counts from 0 and stays with a face while it is followed.
   * Add 1 for kob_smile_detection_run_in_preview(), which keeps no history for 0.
   */
  int32_t tracking_id;
} kob_face_detection_result;

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_face_detection_get_default_config(kob_config* config);

/**
 * Makes a handle, which the caller releases with kob_face_detection_destroy().
 * @param config NULL for the default.
 * @return kob_success; kob_err_invalid_argument for a NULL `handle`; kob_err_not_supported for
 *         an acceleration; kob_err_general when memory ran out.
 */
KOB_API kob_err kob_face_detection_create(const kob_config* config, kob_face_detection** handle);

/** NULL does nothing. */
KOB_API void kob_face_detection_destroy(kob_face_detection* handle);

/**
 * Followed faces that the new limits exclude are dropped; the others keep their ids.
 * @return kob_success; kob_err_invalid_argument for NULL or a value out of range, with nothing
 *         changed; kob_err_general for what is not a handle.
 */
KOB_API kob_err kob_face_detection_set_parameters(kob_face_detection* handle,
                                                  const kob_face_detection_parameters* parameters);

/**
 * @return kob_success; kob_err_invalid_argument for NULL; kob_err_general for what is not a handle.
 */
KOB_API kob_err kob_face_detection_get_parameters(kob_face_detection* handle,
                                                  kob_face_detection_parameters* parameters);

/**
 * Starts a new stream: drops the followed faces, and counts ids from 0 again. The parameters stay.
 * @return As kob_face_detection_get_parameters().
 */
KOB_API kob_err kob_face_detection_reset(kob_face_detection* handle);

/**
 * Searches a still image for every pose. A stream on the same handle is not disturbed. The memory
 * that the search works in, at most about 3.5 bytes a pixel when `min_face_ratio` is small, is
 * freed before it returns.
 * @param image Of any format; its `size` must be given. It is only read, during the call.
 * @param result The caller's array of `max_result` records, untouched by a failure.
 * @param max_result 1 to the parameter `max_num_faces`.
 * @return The number of faces written; kob_err_invalid_argument for NULL, an empty or unsound
 *         image, a `rotation` that is no multiple of 90 or a `max_result` out of range;
 *         kob_err_not_supported for an unknown format; kob_err_general for what is not a handle;
 *         kob_err_nomem.
 */
KOB_API int32_t kob_face_detection_run_in_image(kob_face_detection* handle, const kob_image* image,
                                                kob_face_detection_result* result,
                                                int32_t max_result);

/**
 * Follows the known faces into the next frame of a stream and smooths their boxes. While they are
 * fewer than `max_result`, it also searches for this frame's share of the poses, so a new face may
 * take `num_rollover_frames` frames to appear. Angles and confidence are those of a face's last
 * detection. A frame of another size or rotation starts a new stream. The memory that a frame's
 * search works in is kept for the next frame.
 * @return As kob_face_detection_run_in_image(), whose arguments it takes; kob_err_general too when
 *         memory ran out for a new face.
 */
KOB_API int32_t kob_face_detection_run_in_preview(kob_face_detection* handle,
                                                  const kob_image* image,
                                                  kob_face_detection_result* result,
                                                  int32_t max_result);

KOB_END_DECLS

#endif
