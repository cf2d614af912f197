/**
 * @file
 * Object tracking: tap an object in a preview frame, and get its box in every later one.
 *
 * The object is followed by its colours. When they are gone for six frames it is reported lost.
 * While it fills more than a tenth of the frame's width and height, a detector also learns what it
 * looks like, and searches the whole frame for it, over fifteen frames, whenever the match is weak.
 * The same frames always give the same boxes.
 *
 * Frames are nv12 or yuy2 and are only read. **A row's padding counts as picture**: a frame is as
 * wide as its `stride`, so the buffer must hold the last row's padding too, and `width` only limits
 * the reported box. A last column or row that has no chroma is left out, and at least 2 × 2 pixels
 * must remain. The frame's size may change from one call to the next; `rotation` is not read.
 *
 * @code
 * static uint8_t pixels[640 * 480 * 3 / 2];
 * const kob_image frame = {pixels, sizeof pixels, 640, 480, kob_image_format_nv12, 640, 0};
 * const kob_rect tap = {319, 239, 321, 241};
 * kob_object_tracking* tracking = NULL;
 * kob_object_tracking_result result;
 * if (kob_object_tracking_create(NULL, &tracking) != kob_success) return;
 * if (kob_object_tracking_add_object(tracking, &frame, &tap) == kob_success) {
 *   while (fread(pixels, sizeof pixels, 1, stdin) == 1) {
 *     if (kob_object_tracking_run(tracking, &frame, &result, 1) == 1 && result.tracked) {
 *       printf("at %d, %d\n", result.box.left, result.box.top);
 *     }
 *   }
 * }
 * kob_object_tracking_destroy(tracking);
 * @endcode
 */
#ifndef KOB_OBJECT_TRACKING_H
#define KOB_OBJECT_TRACKING_H

#include "kob/config.h"
#include "kob/image.h"

KOB_BEGIN_DECLS

/** The read-only start of a handle. */
typedef struct kob_object_tracking {
  kob_version version;
  int32_t max_supported_num_objects; /**< 1. */
} kob_object_tracking;

typedef struct kob_object_tracking_parameters {
  int32_t max_num_objects; /**< 1 (the default) to `max_supported_num_objects`. */
} kob_object_tracking_parameters;

typedef struct kob_object_tracking_result {
  kob_bool tracked;    /**< kob_false while the object is lost; `box` is only a guess then. */
  int32_t tracking_id; /**< 1 or more. */
  int32_t confidence;  /**< 100 when tracked, else 0. */
  kob_rect box;        /**< `right` is at most the image's `width` - 1; `bottom` is not limited. */
} kob_object_tracking_result;

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_object_tracking_get_default_config(kob_config* config);

/**
 * Makes a handle without objects, which the caller releases with kob_object_tracking_destroy().
 * @param config NULL for the default.
 * @return kob_success; kob_err_invalid_argument for a NULL `handle`; kob_err_not_supported for
 *         an acceleration; kob_err_nomem.
 */
KOB_API kob_err kob_object_tracking_create(const kob_config* config, kob_object_tracking** handle);

/** Releases the handle with its objects. NULL does nothing. */
KOB_API void kob_object_tracking_destroy(kob_object_tracking* handle);

/**
 * Removes all objects and keeps the parameters.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_object_tracking_reset(kob_object_tracking* handle);

/**
 * Objects that are being tracked are not touched.
 * @return kob_success, or kob_err_invalid_argument for NULL or a value out of range.
 */
KOB_API kob_err kob_object_tracking_set_parameters(
    kob_object_tracking* handle, const kob_object_tracking_parameters* parameters);

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_object_tracking_get_parameters(kob_object_tracking* handle,
                                                   kob_object_tracking_parameters* parameters);

/**
 * Starts to track the object under the centre of `rect`. **The size of `rect` does not matter**:
 * the object's extent is found from its colour, and where that fails, a square with a tenth of the
 * frame's longer side is taken. That suits large objects of one colour; a small or motley one is
 * easily mistaken for its surroundings. The object's id is the largest one in use plus 1, or 1.
 * @return kob_success, or, with nothing added: kob_err_invalid_argument for NULL, an unsound image,
 *         or a rectangle that is empty, has a negative corner or has its centre outside the frame;
 *         kob_err_not_supported for other formats; kob_err_out_of_bound when `max_num_objects` are
 *         being tracked; kob_err_general for a frame that cannot be segmented, such as one with a
 *         side under 120 pixels; kob_err_nomem.
 */
KOB_API kob_err kob_object_tracking_add_object(kob_object_tracking* handle, const kob_image* image,
                                               const kob_rect* rect);

/**
 * @return kob_success; kob_err_invalid_argument for NULL or an id below 1; -9 for an id that no
 *         object has.
 */
KOB_API kob_err kob_object_tracking_remove_object(kob_object_tracking* handle, int32_t tracking_id);

/**
 * Follows the first `max_results` objects into the next frame and writes a result for each. An
 * object that was added in the other format stays as it was, and is reported so.
 * @return The number of results, or `max_results` itself when that is negative;
 *         kob_err_invalid_argument for NULL or an unsound image; kob_err_not_supported for other
 *         formats; kob_err_nomem, after which tracking can go on with the next frame.
 */
KOB_API int32_t kob_object_tracking_run(kob_object_tracking* handle, const kob_image* image,
                                        kob_object_tracking_result* results, int32_t max_results);

KOB_END_DECLS

#endif
