// Rectangles and pixels as the montage reads them.
#pragma once

#include "image/layout.h"

namespace kob::image_montage {

// Every kob_rect of this engine is inclusive. These convert to and measure by the usual reading.
constexpr kob_rect exclusive(const kob_rect& r) {
  return saturated_rect(r.left, r.top, int64_t{r.right} + 1, int64_t{r.bottom} + 1);
}

constexpr int columns_of(const kob_rect& r) { return rect_width(exclusive(r)); }
constexpr int rows_of(const kob_rect& r) { return rect_height(exclusive(r)); }

constexpr kob_rect relative_to(const kob_rect& region, kob_rect r) {
  rect_translate(r, -int64_t{region.left}, -int64_t{region.top});
  return r;
}

inline constexpr int pixel_bytes = bytes_per_pixel(kob_image_format_rgba32);

// An rgba32 image from one of its pixels on, which becomes (0, 0).
class rgba_view {
 public:
  explicit rgba_view(const kob_image& image, int left = 0, int top = 0)
      : origin_(&first_plane(image).at(left * pixel_bytes, top)), stride_(row_stride(image)) {}

  uint8_t* pixel(ptrdiff_t x, ptrdiff_t y) const { return origin_ + y * stride_ + x * pixel_bytes; }

 private:
  uint8_t* origin_;
  ptrdiff_t stride_;
};

}  // namespace kob::image_montage
