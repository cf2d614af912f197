// The frames that the tracker reads.
#pragma once

#include <cstddef>

#include "image/layout.h"
#include "module/engines/object_tracking/rectangles.h"

namespace kob::object_tracking {

enum class frame_format { nv12 = 1, yuy2 = 2 };

// A view of at least 2 × 2 pixels, each of which has its chroma: the width is even, and so is the
// height of nv12.
struct frame {
  frame_format format = frame_format::nv12;
  int width = 0;
  int height = 0;
  int stride = 0;                   // bytes
  const uint8_t* pixels = nullptr;  // the luma of nv12; the Y0, U, Y1, V of yuy2
  const uint8_t* chroma = nullptr;  // the U, V of nv12

  bool is_nv12() const { return format == frame_format::nv12; }
  otrecti bounds() const { return {0, 0, width, height}; }

  const uint8_t* row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }

  // The pairs that serve the pixels of row y.
  const uint8_t* chroma_row(int y) const { return chroma + static_cast<ptrdiff_t>(y / 2) * stride; }
};

// Of a sound nv12 or yuy2 image whose width is even.
inline frame frame_of(const kob_image& image) {
  const int stride = row_stride(image);
  if (image.format == kob_image_format_yuy2) {
    return {frame_format::yuy2, image.width, image.height, stride, image.data};
  }
  const uint8_t* chroma = chroma_plane(image).data;
  return {frame_format::nv12, image.width, image.height & ~1, stride, image.data, chroma};
}

}  // namespace kob::object_tracking
