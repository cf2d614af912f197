// Smooths the regions of an image, stopping at edges, and blends them in by a skin map.
#pragma once

#include <span>

#include "kob/image.h"
#include "module/engines/skin_smoothing/filter/sample_planes.h"

namespace kob::skin_smoothing {

// Work planes, kept while the image's size and format stay. A call reads only what it wrote.
struct bilateral_filter_blender_t {
  kob_image_format format{};
  plane_buffer<uint8_t> gradient_x;
  plane_buffer<uint8_t> gradient_y;
  sample_buffer filtered_image;   // R, G and B, or luma
  sample_buffer filtered_chroma;  // nv12 only
  buffer<int16_t> scratch;
};

inline void bilateral_filter_blender_reset(bilateral_filter_blender_t& self) { self = {}; }

// For sound nv12 or rgba32 images of one geometry that share no pixels, and rectangles within them.
// A failure, which is kob_err_nomem, leaves the result unwritten.
kob_err bilateral_filter_blender_filter_and_blend(bilateral_filter_blender_t& self,
                                                  const kob_image& input_image,
                                                  plane<const uint8_t> skin_map,
                                                  std::span<const kob_rect> rois, float sigma_s,
                                                  float sigma_r, const kob_image& result_image);

}  // namespace kob::skin_smoothing
