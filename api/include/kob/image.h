/**
 * @file
 * The image record, with creation, copying, mirroring, warping and format conversion.
 *
 * A record either points at the caller's memory, or owns a buffer that the library made and that
 * kob_image_destroy() releases. A record that a function may re-create (the `dst` of clone, sample
 * and convert) must be zeroed or own its buffer.
 *
 * Every function of the library checks a record before it touches a pixel. It is *unsound*, and
 * the answer is kob_err_invalid_argument, when `data` is NULL, a number is negative, `stride` is
 * positive but shorter than a row, the pixels would span more than INT32_MAX bytes, or `size` is
 * positive but smaller than the bytes the call would touch.
 *
 * @code
 * static uint8_t pixels[640 * 480 * 3 / 2];
 * const kob_image frame = {pixels, sizeof pixels, 640, 480, kob_image_format_nv12, 640, 0};
 * kob_image rgba = {0};
 * if (kob_image_convert_to_rgba(&frame, &rgba) == kob_success) kob_image_hflip(&rgba);
 * kob_image_destroy(&rgba);
 * @endcode
 */
#ifndef KOB_IMAGE_H
#define KOB_IMAGE_H

#include "kob/geometry.h"

KOB_BEGIN_DECLS

/**
 * In the 4:2:0 formats the chroma follows the luma at `stride` × `height` and has `height` / 2
 * rows; the buffer holds 3 × `stride` × `height` / 2 bytes. Divisions drop the remainder.
 */
typedef int32_t kob_image_format;
enum {
  kob_image_format_nv12 = 0,   /**< Y, then one plane of U, V pairs with the same stride. */
  kob_image_format_yv12 = 1,   /**< Y, then the **U** plane, then the V plane, at half stride. */
  kob_image_format_gray = 2,   /**< One byte per pixel. */
  kob_image_format_rgba32 = 3, /**< The bytes R, G, B, A. */
  kob_image_format_yuy2 = 4,   /**< The bytes Y0, U, Y1, V for each two pixels. */
  kob_image_format_nv21 = 5    /**< As nv12, with V before U. */
};

typedef struct kob_image {
  uint8_t* data;
  int32_t size; /**< Bytes of the buffer. 0 means "enough", unless a family says otherwise. */
  int32_t width;
  int32_t height;
  kob_image_format format;
  int32_t stride;   /**< Bytes between rows. 0 means packed, unless a family says otherwise. */
  int32_t rotation; /**< Degrees, a multiple of 90, by which the content is turned. */
} kob_image;

/**
 * Gives a record whose `data` is NULL a buffer of its own, 4096-byte aligned and not cleared.
 * A `stride` below 1 becomes the row's bytes rounded up to 16; one too short becomes the row's.
 * @return kob_success; kob_err_invalid_argument for NULL, a record that has a buffer, a negative
 *         width or height, or more than INT32_MAX bytes; kob_err_not_supported for an unknown
 *         format; kob_err_nomem.
 */
KOB_API kob_err kob_image_create(kob_image* image, int32_t width, int32_t height, int32_t stride,
                                 kob_image_format format, int32_t rotation);

/**
 * Keeps an image that already has this size, format and (unless `stride` is below 1) stride;
 * otherwise destroys it and creates it anew with the rotation it had.
 * @return As kob_image_create(). After a failure the record is empty.
 */
KOB_API kob_err kob_image_recreate(kob_image* image, int32_t width, int32_t height, int32_t stride,
                                   kob_image_format format);

/** Releases a buffer that the library made and zeroes the record. NULL does nothing. */
KOB_API void kob_image_destroy(kob_image* image);

/**
 * Copies pixels and rotation between images of equal size and format. Padding is left alone.
 * Where the two overlap in part, rows that were written already are read again.
 * @return kob_success; kob_err_invalid_argument for NULL, unsound or unequal images;
 *         kob_err_not_supported for an unknown format.
 */
KOB_API kob_err kob_image_copy(const kob_image* src, kob_image* dst);

/**
 * Re-creates `dst` in the shape of `src` and copies into it.
 * @return As kob_image_recreate() and kob_image_copy(); kob_err_invalid_argument, with both left
 *         intact, when `src` is another view of the pixels of `dst`.
 */
KOB_API kob_err kob_image_clone(const kob_image* src, kob_image* dst);

/**
 * Takes the luma of every `step`-th pixel of every `step`-th row. A `dst` of the right width and
 * height is written as it stands; any other is re-created as gray.
 * @return kob_success; kob_err_invalid_argument for NULL, an unsound image, a step below 1, or a
 *         `dst` over the pixels of `src` (unless nothing would change); kob_err_not_supported for
 *         an unknown format; kob_err_nomem.
 */
KOB_API kob_err kob_image_sample_gray(kob_image* dst, const kob_image* src, int32_t step);

/** 8 to 32; kob_err_not_supported for an unknown format; kob_err_invalid_argument for NULL. */
KOB_API int32_t kob_image_get_bits_per_pixel(const kob_image* image);

/** Bytes per pixel of the first plane; 0 for an unknown format and for NULL. */
KOB_API int32_t kob_image_get_channel(const kob_image* image);

/**
 * Mirrors a gray, rgba32, nv12 or nv21 image left to right, in place.
 * @return kob_success; kob_err_invalid_argument for NULL or an unsound image;
 *         kob_err_not_supported for other formats.
 */
KOB_API kob_err kob_image_hflip(kob_image* image);

/**
 * Fills the first plane of `dst`, one byte per pixel, with the luma of `src` turned, scaled and
 * moved so that the source points land on the destination points. Sampling is bilinear; what lies
 * outside the source becomes 0. A source one pixel wide or high is its own neighbour, and
 * destination points less than 2 pixels apart are served without the bilinear cross term.
 * The result is unspecified when `dst` covers pixels that are sampled.
 * @return kob_success; kob_err_invalid_argument for NULL or an unsound image;
 *         kob_err_invalid_status for equal destination points; kob_err_not_supported unless `src`
 *         is nv12, nv21, gray or yuy2; kob_err_out_of_bound for destination points 16384 or more
 *         pixels apart, or points so far out that the positions leave 64 bits.
 */
KOB_API kob_err kob_image_warp_by_2points(const kob_image* src, kob_point src_point1,
                                          kob_point src_point2, kob_image* dst,
                                          kob_point dst_point1, kob_point dst_point2);

/**
 * Re-create `dst` with the size of `src` and convert into it, by integer BT.601 with studio range
 * for YUV and full range for gray. Every format converts to and from rgba32, and to itself, which
 * copies the rotation too. Chroma is taken from the first pixel that it covers.
 *
 * **A failure destroys `dst`**, except that an unknown `format`, and a `dst` over the pixels of
 * `src`, leave it intact. Converting an image onto itself in its own format succeeds.
 *
 * @return kob_success; kob_err_invalid_argument for NULL, an unsound image, shared pixels or a
 *         result of more than INT32_MAX bytes; kob_err_not_supported for other pairs of formats;
 *         kob_err_general for an odd width (yuy2) or an odd width or height (4:2:0); kob_err_nomem.
 * @{
 */
KOB_API kob_err kob_image_convert(const kob_image* src, kob_image* dst, kob_image_format format);
KOB_API kob_err kob_image_convert_to_nv12(const kob_image* src, kob_image* dst);
KOB_API kob_err kob_image_convert_to_nv21(const kob_image* src, kob_image* dst);
KOB_API kob_err kob_image_convert_to_yv12(const kob_image* src, kob_image* dst);
KOB_API kob_err kob_image_convert_to_gray(const kob_image* src, kob_image* dst);
KOB_API kob_err kob_image_convert_to_rgba(const kob_image* src, kob_image* dst);
KOB_API kob_err kob_image_convert_to_yuy2(const kob_image* src, kob_image* dst);
/** @} */

KOB_END_DECLS

#endif
