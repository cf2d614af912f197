// The engines' view of an NV12 or NV21 frame, and their operations on pixels.
#pragma once

#include "image/layout.h"
#include "image/owned_image.h"
#include "module/engines/panorama/status.h"
#include "module/engines/panorama/sweep.h"

namespace kob::panorama {

// Width and height are even. Chroma moves in pairs, so its order never matters.
struct pano_image {
  plane<uint8_t> luma;
  plane<uint8_t> chroma;

  int width() const { return luma.width; }
  int height() const { return luma.height; }

  // The left edge, width and height are even; an odd top takes the chroma row that covers it.
  pano_image cropped(const kob_rect& area) const;
};

// Leaves out an odd last row or column.
pano_image pano_image_wrap(const kob_image& image);

// Replaces `image`. Rows are packed unless a larger stride is given; the pixels are unspecified.
pano_status pano_image_create(owned_image& image, frame_size size, kob_image_format format,
                              int stride = 0);

void pano_image_fill_black(const pano_image& image);

// `dst` is at least as large as `src`.
void pano_image_copy(const pano_image& src, const pano_image& dst);

// Clockwise. `dst` has the swapped size.
void pano_image_rotate90(const pano_image& dst, const pano_image& src);

// Bilinear, in Q10, with the steps of a source one pixel smaller so that every neighbour exists.
void pano_image_scale_gray(plane<uint8_t> dst, plane<const uint8_t> src);

// As above, from rows whose even bytes are the luma. `src.width` counts pixels.
void pano_image_scale_gray_yuy2(plane<uint8_t> dst, plane<const uint8_t> src);

// The truncated means of 2 × 2 blocks.
void pano_image_half_size(plane<uint8_t> dst, plane<const uint8_t> src);

}  // namespace kob::panorama
