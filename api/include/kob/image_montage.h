/**
 * @file
 * Image montage: replaces one object of a main image by one of a sub image, such as the face of
 * someone who blinked by the same face from another shot.
 *
 * Each object is widened by a margin into a *search region*, and the sub image's region is scaled
 * onto the main image's. A seam is laid around the object where the two look most alike, avoiding
 * the other listed objects. Inside it the new pixels are shaded so that they meet the old ones
 * without an edge. The seam, all that lies outside it and every alpha byte stay as they were.
 *
 * Images are rgba32. **Rectangles are inclusive** in this family: `right` and `bottom` are the
 * object's last column and row.
 *
 * @code
 * static uint8_t best[640 * 480 * 4], other[640 * 480 * 4], merged[640 * 480 * 4];
 * const kob_image main_img = {best, sizeof best, 640, 480, kob_image_format_rgba32, 640 * 4, 0};
 * const kob_image sub_img = {other, sizeof other, 640, 480, kob_image_format_rgba32, 640 * 4, 0};
 * const kob_rect faces[] = {{100, 80, 199, 199}, {260, 90, 359, 209}};
 * kob_image result = {merged, sizeof merged};
 * kob_image_montage* montage = NULL;
 * if (kob_image_montage_create(NULL, &montage) != kob_success) return;
 * if (kob_image_montage_set_main_image(montage, &main_img, faces, 2) == kob_success &&
 *     kob_image_montage_set_sub_image(montage, &sub_img, faces, 2) == kob_success &&
 *     kob_image_montage_run(montage, 1, 1, &result) == kob_success) {
 *   puts("the second face now comes from the other shot");
 * }
 * kob_image_montage_destroy(montage);
 * @endcode
 */
#ifndef KOB_IMAGE_MONTAGE_H
#define KOB_IMAGE_MONTAGE_H

#include "kob/config.h"
#include "kob/image.h"

KOB_BEGIN_DECLS

/** The read-only start of a handle. */
typedef struct kob_image_montage {
  kob_version version;
  int32_t default_search_margin; /**< 20. */
} kob_image_montage;

typedef struct kob_image_montage_parameters {
  /**
   * Percent of an object's extent that is added on each side to make its search region. Any value
   * is taken, but a run needs a margin that comes to at least one pixel.
   */
  int32_t search_margin;
} kob_image_montage_parameters;

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_image_montage_get_default_config(kob_config* config);

/**
 * Makes a handle, which the caller releases with kob_image_montage_destroy().
 * @param config NULL for the default.
 * @return kob_success; kob_err_invalid_argument for a NULL `handle`; kob_err_not_supported for
 *         another version or an acceleration; kob_err_nomem.
 */
KOB_API kob_err kob_image_montage_create(const kob_config* config, kob_image_montage** handle);

/** NULL does nothing. */
KOB_API void kob_image_montage_destroy(kob_image_montage* handle);

/**
 * Forgets both images and releases the working memory of earlier runs. The margin stays.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_image_montage_reset(kob_image_montage* handle);

/**
 * The margin applies from the next run.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_image_montage_set_parameters(kob_image_montage* handle,
                                                 const kob_image_montage_parameters* parameters);

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_image_montage_get_parameters(kob_image_montage* handle,
                                                 kob_image_montage_parameters* parameters);

/**
 * Copy an image and its objects into the handle, in place of the earlier ones. They serve any
 * number of runs. The image's `size` must be given, and be at least `stride` × `height`. The two
 * images, and their objects, may differ in size; `rotation` turns neither.
 *
 * @return kob_success; kob_err_invalid_argument for NULL, no objects, an unsound or short image,
 *         or a rectangle that is inverted or leaves the image; kob_err_not_supported unless the
 *         image is rgba32. These keep the earlier image; after kob_err_nomem there is none.
 * @{
 */
KOB_API kob_err kob_image_montage_set_main_image(kob_image_montage* handle,
                                                 const kob_image* main_img, const kob_rect* objects,
                                                 int32_t num_objects);
KOB_API kob_err kob_image_montage_set_sub_image(kob_image_montage* handle, const kob_image* sub_img,
                                                const kob_rect* objects, int32_t num_objects);
/** @} */

/**
 * Writes the main image, with object `idx_on_main` replaced by the sub image's `idx_on_sub`, into
 * the caller's buffer `result->data`. That holds at least the main image's `size` bytes, which is
 * checked unless `result->size` is 0; it may be the buffer that either image came from. The other
 * fields of `result` become those of the main image.
 *
 * The handle's images do not change: to replace a second object, set the result as the main image.
 * A run works in about 23 bytes per pixel of the search region, which the handle keeps for the
 * next.
 *
 * @return kob_success; kob_err_invalid_argument for NULL, an index outside its list, or a `size`
 *         that is too small; kob_err_invalid_status when an image is missing, when no seam can be
 *         laid (the object is under 2 × 2 pixels or touches the main image's left or top edge, or
 *         the margin is under a pixel), in the rare case that the seams enclose no usable area, or
 *         when memory ran out while cutting or blending; kob_err_nomem when it ran out before. All
 *         of these leave `result` and its pixels alone.
 *         A `result` without `data` is zeroed, with kob_err_nomem.
 */
KOB_API kob_err kob_image_montage_run(kob_image_montage* handle, int32_t idx_on_main,
                                      int32_t idx_on_sub, kob_image* result);

KOB_END_DECLS

#endif
