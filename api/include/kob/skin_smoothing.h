/**
 * @file
 * Skin smoothing for photos and preview frames. Skin is found by its colour and smoothed by a
 * filter that stops at edges, so that eyes, lips and hair stay sharp. Gray walls, concrete and
 * gray hair are not taken for skin: away from skin, a pixel of any brightness comes back as it was
 * when its U and V (BT.601, studio range; for rgba32 those of its colour) both lie in 120 to 135,
 * except where U is below 128 and V is 128 or more. That warm corner holds much of the lightest
 * skin, and gray whose chroma noise leans into it may be smoothed.
 *
 * Each run stands alone. The handle keeps its work memory, about 6 bytes per pixel for nv12 and 10
 * for rgba32, from one run to the next.
 *
 * With `acceleration.enable_gpu` set to kob_true the work is done by any OpenCL 1.2 device, a GPU
 * if there is one, through tulvix32.dll, which lies beside the library. Create then compiles the
 * kernels, which can take seconds. The picture is close to the CPU's, but the GPU engine
 * - ignores regions of interest and always smooths the whole image;
 * - writes alpha 255;
 * - takes images of any size, and a result in the input's own pixels;
 * - keeps its memory through a reset, until the size or format changes or a run fails.
 *
 * @code
 * static uint8_t before[640 * 480 * 3 / 2], after[sizeof before];
 * const kob_image frame = {before, sizeof before, 640, 480, kob_image_format_nv12, 640, 0};
 * kob_image result = frame;
 * const kob_skin_smoothing_parameters parameters = {7};
 * kob_skin_smoothing* smoother = NULL;
 * result.data = after;
 * if (kob_skin_smoothing_create(NULL, &smoother) != kob_success) return;
 * kob_skin_smoothing_set_parameters(smoother, &parameters);
 * kob_skin_smoothing_run(smoother, &frame, 0, NULL, &result);
 * kob_skin_smoothing_destroy(smoother);
 * @endcode
 */
#ifndef KOB_SKIN_SMOOTHING_H
#define KOB_SKIN_SMOOTHING_H

#include "kob/config.h"
#include "kob/image.h"

KOB_BEGIN_DECLS

/** The read-only start of a handle. */
typedef struct kob_skin_smoothing {
  kob_version version;
  int32_t max_strength; /**< 10. */
} kob_skin_smoothing;

/** A strength does more to rgba32 than to nv12: 3 for the one looks much like 10 for the other. */
typedef struct kob_skin_smoothing_parameters {
  int32_t strength; /**< From 0, which copies the input, to `max_strength`. 5 after create. */
} kob_skin_smoothing_parameters;

/**
 * The default offers the GPU without asking for it.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_skin_smoothing_get_default_config(kob_config* config);

/**
 * Makes a handle, which the caller releases with kob_skin_smoothing_destroy().
 * @param config NULL for the default. Its log callbacks are installed even when it is refused.
 * @return kob_success; kob_err_invalid_argument for a NULL `handle`; kob_err_not_supported for
 *         another version, an acceleration that is not offered, or a GPU that cannot be had;
 *         kob_err_nomem.
 */
KOB_API kob_err kob_skin_smoothing_create(const kob_config* config, kob_skin_smoothing** handle);

/** NULL does nothing. */
KOB_API void kob_skin_smoothing_destroy(kob_skin_smoothing* handle);

/**
 * Releases the work memory and keeps the strength.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_skin_smoothing_reset(kob_skin_smoothing* handle);

/** @return kob_success, or kob_err_invalid_argument for NULL or a strength out of range. */
KOB_API kob_err kob_skin_smoothing_set_parameters(kob_skin_smoothing* handle,
                                                  const kob_skin_smoothing_parameters* parameters);

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_skin_smoothing_get_parameters(const kob_skin_smoothing* handle,
                                                  kob_skin_smoothing_parameters* parameters);

/**
 * Writes the smoothed `input_image` into the pixels of `result_image`, which the caller provides
 * with the same format, width, height, rotation, size and stride. Alpha is kept. Row padding may be
 * overwritten with the input's. A failure leaves the result unwritten.
 *
 * With `num_rois` 0 and `rois` NULL the whole image is smoothed. Otherwise only the rectangles are,
 * in their order, and the rest is copied. A rectangle must have `left` and `top` of at least 0,
 * `right` below the width and `bottom` below the height; an inverted one is empty. Sizes are
 * rounded down to even, the whole image's too, except that the one rectangle
 * {0, 0, width − 1, height − 1} stands for every pixel of an rgba32 image.
 *
 * An nv12 image of odd height may give its last row chroma of its own, in one more row after the
 * height / 2 of the layout. It counts only where `size` is above 0: it is read where `size` holds
 * it whole, and copied into the result as far as `size` reaches.
 *
 * At strength 0 an image of any format and size is copied, all `size` bytes of it.
 *
 * @return kob_success; kob_err_invalid_argument for NULL, `rois` that do not go with `num_rois`, a
 *         rectangle out of range, images that are unsound, empty, unequal or share pixels, or a
 *         longer side below 26 pixels; kob_err_not_supported unless the format is nv12 or rgba32;
 *         kob_err_nomem; kob_err_general when the GPU fails.
 */
KOB_API kob_err kob_skin_smoothing_run(kob_skin_smoothing* handle, const kob_image* input_image,
                                       int32_t num_rois, const kob_rect* rois,
                                       kob_image* result_image);

KOB_END_DECLS

#endif
