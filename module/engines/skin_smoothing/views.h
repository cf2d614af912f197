// The two kinds of picture that are smoothed. T is uint8_t, with or without const.
#pragma once

#include "image/layout.h"

namespace kob::skin_smoothing {

// Interleaved pixels. Of three or four `channels` the first three are R, G and B.
template <typename T>
struct packed_view {
  plane<T> bytes;  // `channels` × width() wide
  int channels = 0;

  int width() const { return bytes.width / channels; }
  int height() const { return bytes.height; }
  T* pixel(int x, int y) const { return bytes.row(y) + x * channels; }

  packed_view cropped(const kob_rect& area) const {
    return {bytes.cropped({area.left * channels, area.top, area.right * channels, area.bottom}),
            channels};
  }

  operator packed_view<const T>() const { return {bytes, channels}; }
};

// Also serves residuals of the same layout, with int16_t for T.
template <typename T>
struct nv12_view {
  plane<T> luma;
  plane<T> chroma;  // whole U, V pairs, so twice as wide as there are pairs

  // `area` has an even size. Its chroma begins with the pair that covers its corner.
  nv12_view cropped(const kob_rect& area) const {
    const int left = area.left / 2 * 2;
    const int top = area.top / 2;
    return {luma.cropped(area),
            chroma.cropped({left, top, left + rect_width(area), top + rect_height(area) / 2})};
  }

  operator nv12_view<const T>() const { return {luma, chroma}; }
};

inline packed_view<uint8_t> rgba32_view_of(const kob_image& image) {
  return {first_plane(image), bytes_per_pixel(kob_image_format_rgba32)};
}

inline nv12_view<uint8_t> nv12_view_of(const kob_image& image) {
  return {luma_plane(image), chroma_plane(image)};
}

}  // namespace kob::skin_smoothing
