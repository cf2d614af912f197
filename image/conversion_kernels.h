// The arithmetic of image/colour.h, a row at a time. `width` counts pixels and is even wherever
// there is chroma.
#pragma once

#include <cstdint>

#include "kob/image.h"

namespace kob {

// Where one row of a YUV image keeps its first Y, U and V; its format tells their spacing.
struct yuv_row {
  kob_image_format format;
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
};

void yuv_row_to_rgba(const yuv_row& src, uint8_t* rgba, int width);
void rgba_row_to_yuv(const uint8_t* rgba, const yuv_row& dst, int width);
void rgba_row_to_luma(const uint8_t* rgba, uint8_t* luma, int width);

}  // namespace kob
