/*
 * Gets one byte of luma per pixel, optionally thinned by a whole step. fetch_gray_image() hands
 * out a view of the caller's pixels where the format allows it and otherwise goes through
 * kob_image_sample_gray(), which sizes the destination first and then picks the rgba or the
 * byte-stepping loop.
 */
#include "image/luma.h"

#include "core/failure.h"
#include "image/colour.h"
#include "image/conversion_kernels.h"

namespace kob {
namespace {

void sample_rgba(plane<uint8_t> dst, plane<const uint8_t> rgba, int step) {
  for (int y = 0; y < dst.height; ++y) {
    const uint8_t* src = rgba.row(y * step);
    if (step == 1) {
      rgba_row_to_luma(src, dst.row(y), dst.width);
      continue;
    }
    for (int x = 0; x < dst.width; ++x) dst.at(x, y) = luma_of(rgb_at(src, x * step));
  }
}

// Sizes `dst` for the samples, unless it has that size already.
kob_err prepare_samples(kob_image& dst, int width, int height) {
  // A buffer of the right size is kept, so repeated calls with one size do not allocate; the
  // record is still checked, because the samples are written through it.
  if (dst.data && dst.width == width && dst.height == height) {
    return is_sound_or_empty(dst, touching::first_plane) ? kob_success : kob_err_invalid_argument;
  }
  kob_image_destroy(&dst);
  return kob_image_create(&dst, width, height, 0, kob_image_format_gray, 0) == kob_success
             ? kob_success
             : kob_err_nomem;
}

}  // namespace

void sample_grayimage(plane<uint8_t> dst, plane<const uint8_t> src, int step_x, int step_y) {
  for (int y = 0; y < dst.height; ++y) {
    const uint8_t* from = src.row(y * step_y);
    uint8_t* to = dst.row(y);
    if (step_x == 1) {
      std::copy_n(from, dst.width, to);
      continue;
    }
    for (ptrdiff_t x = 0; x < dst.width; ++x) to[x] = from[x * step_x];
  }
}

// The result owns nothing: it borrows from `image` or from `gray_image_buffer`, and whichever it
// is must outlive it.
kob_err fetch_gray_image(const kob_image& image, kob_image& gray_image,
                         owned_image& gray_image_buffer) {
  if (!is_sound(image, touching::first_plane)) return kob_err_invalid_argument;
  if (is_semi_planar(image.format) || image.format == kob_image_format_gray) {
    gray_image = image;
    gray_image.format = kob_image_format_gray;
    gray_image.stride = row_stride(image);
    return kob_success;
  }
  KOB_PASS(kob_image_sample_gray(gray_image_buffer.get(), &image, 1));
  gray_image = *gray_image_buffer;
  return kob_success;
}

}  // namespace kob

using namespace kob;

kob_err kob_image_sample_gray(kob_image* dst, const kob_image* src, int32_t step) {
  if (!dst || !src || step < 1 || !is_sound_or_empty(*src, touching::first_plane)) {
    return kob_err_invalid_argument;
  }
  const bool in_place =
      step == 1 && bytes_per_pixel(src->format) == 1 && luma_plane(*src) == luma_plane(*dst);
  // prepare_samples() may destroy the buffer of `dst`, so a source that lives in it has to be
  // refused first.
  if (!in_place && holds_pixels_of(*dst, *src)) return kob_err_invalid_argument;

  KOB_PASS(prepare_samples(*dst, src->width / step, src->height / step));
  dst->rotation = src->rotation;
  // An unknown format is refused only here, after `dst` has its size and rotation.
  if (!is_known_format(src->format)) return kob_err_not_supported;

  const plane<uint8_t> samples = luma_plane(*dst);
  if (in_place || samples.empty()) return kob_success;
  if (src->format == kob_image_format_rgba32) {
    sample_rgba(samples, first_plane(*src), step);
  } else {
    // For yuy2, with luma in every other byte, step 2 takes bytes 0, 4, 8 of rows 0, 2, 4.
    sample_grayimage(samples, first_plane(*src), step * bytes_per_pixel(src->format), step);
  }
  return kob_success;
}
