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

// An odd last luma row has chroma of its own, one row past the height / 2 of the layout, which a
// record may have room for. These take it where the size holds it, and never for a size of 0.

// As chroma_plane() with `width` bytes a row, and with the odd last row where it fits whole.
inline plane<uint8_t> held_chroma_plane(const kob_image& image, int width) {
  const int stride = row_stride(image);
  const int64_t luma_size = int64_t{stride} * image.height;
  for (const int rows : {divide_rounding_up(image.height, 2), image.height / 2}) {
    if (rows > 0 && luma_size + int64_t{stride} * (rows - 1) + width <= image.size) {
      return {image.data + luma_size, width, rows, stride};
    }
  }
  return chroma_plane(image);
}

inline nv12_view<uint8_t> held_nv12_view_of(const kob_image& image) {
  return {luma_plane(image), held_chroma_plane(image, image.width / 2 * 2)};
}

// The whole pairs of the odd last row, as many of their bytes as the size holds: empty for an even
// height.
inline plane<uint8_t> odd_chroma_row(const kob_image& image) {
  const int stride = row_stride(image);
  const int64_t start = int64_t{stride} * (image.height + image.height / 2);
  const int64_t held = std::clamp<int64_t>(image.size - start, 0, image.width / 2 * 2);
  if (is_even(image.height) || held == 0) return {};
  return {image.data + start, static_cast<int>(held), 1, stride};
}

}  // namespace kob::skin_smoothing
