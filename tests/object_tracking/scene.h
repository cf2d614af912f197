#pragma once

#include <ostream>

#include "module/engines/object_tracking/frame.h"
#include "tests/support/picture.h"

namespace kob::object_tracking {

using test::picture;

inline constexpr kob_image_format nv12 = kob_image_format_nv12;
inline constexpr kob_image_format yuy2 = kob_image_format_yuy2;
inline constexpr kob_image_format both_formats[] = {nv12, yuy2};

inline void PrintTo(const otrecti& r, std::ostream* out) {
  *out << r.width << " x " << r.height << " at " << r.x << ", " << r.y;
}

// An orange object in front of an evening sky, 320 × 240 pixels.
class scene {
 public:
  explicit scene(kob_image_format format) : format_(format) {}

  picture empty() const { return background().converted(format_); }

  picture with_target(const otrecti& place) const {
    static const picture cloth = orange_cloth();
    picture rgba = background();
    rgba.paste(cloth.resized(place.width, place.height), place.x, place.y);
    return rgba.converted(format_);
  }

 private:
  // The folds of a space suit, softened so that a tap takes them for one object.
  static picture orange_cloth() {
    constexpr uint8_t orange[] = {200, 90, 40, 0};
    picture cloth = picture::photo("astronaut").cropped({130, 390, 194, 454});
    for (size_t i = 0; uint8_t & value : cloth.bytes()) value = orange[i++ % 4] + value / 8;
    return cloth;
  }

  static const picture& background() {
    static const picture sky = picture::photo("rocket").resized(320, 240);
    return sky;
  }

  kob_image_format format_;
};

struct yuv {
  int y, u, v;

  bool operator==(const yuv&) const = default;
};

// The luma of pixel (x, y), with the chroma of pixel (chroma_x, chroma_y).
inline yuv pixel_of(const frame& img, int x, int y, int chroma_x, int chroma_y) {
  if (img.is_nv12()) {
    const uint8_t* uv = img.chroma_row(chroma_y) + chroma_x / 2 * 2;
    return {img.row(y)[x], uv[0], uv[1]};
  }
  const uint8_t* pair = img.row(chroma_y) + chroma_x / 2 * 4;
  return {img.row(y)[2 * x], pair[1], pair[3]};
}

inline yuv pixel_of(const frame& img, int x, int y) { return pixel_of(img, x, y, x, y); }

// The pixel that histograms count for column j and row i of a window: nv12 pairs up pixels from the
// window's corner, and yuy2 starts at the frame's pair that holds the corner.
inline yuv counted_pixel(const frame& img, const otrecti& window, int j, int i) {
  if (!img.is_nv12()) return pixel_of(img, (window.x & ~1) + j, window.y + i);
  return pixel_of(img, window.x + j, window.y + i, window.x + (j & ~1), window.y + (i & ~1));
}

}  // namespace kob::object_tracking
