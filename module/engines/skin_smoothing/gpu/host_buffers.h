// The pictures and maps that the engine keeps on the host. One built with a device has the layout
// of its surfaces, so that a surface can lie over it.
#pragma once

#include "image/colour.h"
#include "module/engines/skin_smoothing/views.h"
#include "module/gpk/handle.h"

namespace kob::skin_smoothing {

// Unlike a caller's frame, it has chroma for an odd last row and column too.
struct nv12_buffer_t {
  int width = 0;
  int height = 0;
  int pitch = 0;
  gpk::host_memory data;

  int half_width() const { return (width + 1) / 2; }
  int half_height() const { return (height + 1) / 2; }

  nv12_view<uint8_t> view() { return laid_over(data.data()); }
  nv12_view<const uint8_t> view() const { return laid_over(data.data()); }

  // The same layout over as many values of another kind as `data` has bytes.
  template <typename T>
  nv12_view<T> laid_over(T* values) const {
    const plane<T> luma = {values, width, height, pitch};
    return {luma, {luma.row(height), 2 * half_width(), half_height(), pitch}};
  }
};

inline constexpr int map_channels = 1;
inline constexpr int rgb_channels = 3;

// A skin map, or an image of R, G and B bytes.
struct packed_buffer_t {
  int rows = 0;
  int cols = 0;
  int channels = 0;
  int pitch = 0;
  gpk::host_memory data;

  plane<uint8_t> bytes() { return {data.data(), cols * channels, rows, pitch}; }
  plane<const uint8_t> bytes() const { return {data.data(), cols * channels, rows, pitch}; }
  packed_view<uint8_t> view() { return {bytes(), channels}; }
  packed_view<const uint8_t> view() const { return {bytes(), channels}; }
};

// These keep a buffer that has the size already, and otherwise build it anew, zeroed. `device` may
// be NULL. False, with an empty buffer, for an empty size or one that cannot be had.
[[nodiscard]] bool nv12_buffer_ensure(nv12_buffer_t& frame, int width, int height,
                                      QdDevice* device);
[[nodiscard]] bool packed_buffer_ensure(packed_buffer_t& image, int rows, int cols, int channels,
                                        QdDevice* device);

}  // namespace kob::skin_smoothing
