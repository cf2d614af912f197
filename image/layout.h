// Where an image record keeps its pixels, and the one check of a caller's record.
#pragma once

#include "image/plane.h"
#include "kob/image.h"

namespace kob {

// kob_err_not_supported for an unknown format.
constexpr int bits_per_pixel(kob_image_format format) {
  switch (format) {
    case kob_image_format_gray: return 8;
    case kob_image_format_nv12:
    case kob_image_format_nv21:
    case kob_image_format_yv12: return 12;
    case kob_image_format_yuy2: return 16;
    case kob_image_format_rgba32: return 32;
    default: return kob_err_not_supported;
  }
}

// Of the first plane; 0 for an unknown format.
constexpr int bytes_per_pixel(kob_image_format format) { return bits_per_pixel(format) / 8; }

constexpr bool is_known_format(kob_image_format format) { return bits_per_pixel(format) > 0; }
constexpr bool is_420(kob_image_format format) { return bits_per_pixel(format) == 12; }

constexpr bool is_semi_planar(kob_image_format format) {
  return format == kob_image_format_nv12 || format == kob_image_format_nv21;
}

// The planes that a call reads or writes.
enum class touching { first_plane, all_planes };

// Whether those planes have pixels and lie within what the record describes. An unknown format
// counts as one byte per pixel, so that the caller can go on to refuse it in its own way. Every
// record from outside passes through here once; the views below trust it.
bool is_sound(const kob_image& image, touching planes = touching::all_planes);

// As is_sound(), but a width or height of 0 passes.
bool is_sound_or_empty(const kob_image& image, touching planes = touching::all_planes);

// Whether the bytes that two records span, sound or not, have one in common. `size` has no say: a
// view of a part of a frame often keeps that of the whole.
bool share_pixels(const kob_image& a, const kob_image& b);

// Whether writing or destroying `owner` could harm `image`.
bool holds_pixels_of(const kob_image& owner, const kob_image& image);

// Whether two records describe the very same pixels in the same way.
bool is_same_view(const kob_image& a, const kob_image& b);

// The record's stride, with 0 read as packed rows.
int row_stride(const kob_image& image);

// The views count bytes: a row of rgba32 is 4 × width wide.
plane<uint8_t> first_plane(const kob_image& image);
plane<uint8_t> chroma_plane(const kob_image& image);  // nv12, nv21: height / 2 rows of whole pairs
plane<uint8_t> u_plane(const kob_image& image);       // yv12
plane<uint8_t> v_plane(const kob_image& image);       // yv12

// The first plane as one byte per pixel: the luma of gray and 4:2:0 images.
plane<uint8_t> luma_plane(const kob_image& image);

}  // namespace kob
