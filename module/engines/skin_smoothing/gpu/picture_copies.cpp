/*
 * Copies pictures between a caller's views and host buffers, row by row, so that the pitches may
 * differ. NV12 chroma is extended on the way in and cropped on the way out, while both RGB
 * directions share one template.
 */
#include "module/engines/skin_smoothing/gpu/picture_copies.h"

namespace kob::skin_smoothing {
namespace {

constexpr int rgba_channels = 4;
constexpr uint8_t opaque = 255;

// The size comes from `src`, so `dst` must be at least as large, and __restrict requires that they
// do not overlap. A channel that the source lacks is filled with 255.
template <int From, int To>
void repack(packed_view<const uint8_t> src, packed_view<uint8_t> dst) {
  const ptrdiff_t width = src.width();
  for (int y = 0; y < src.height(); ++y) {
    const uint8_t* in = src.pixel(0, y);
    uint8_t* __restrict out = dst.pixel(0, y);
    for (ptrdiff_t x = 0; x < width; ++x) {
      for (int c = 0; c < To; ++c) out[To * x + c] = c < From ? in[From * x + c] : opaque;
    }
  }
}

void copy_chroma_extended(plane<const uint8_t> src, plane<uint8_t> dst) {
  // A frame with a single row or column brings no chroma at all, so there is no neighbour to
  // borrow from.
  if (src.empty()) return fill_plane(dst, colourless);
  for (int y = 0; y < dst.height; ++y) {
    const uint8_t* row = src.row(std::min(y, src.height - 1));
    std::copy_n(row, src.width, dst.row(y));
    // Repeats a whole chroma pair, so that its two bytes keep their order. For a luma width of 5,
    // the source has 4 chroma bytes and the buffer 6: bytes 2 and 3 are copied to 4 and 5.
    if (dst.width > src.width) std::copy_n(row + src.width - 2, 2, dst.row(y) + src.width);
  }
}

}  // namespace

void copy_nv12_to_buffer(nv12_view<const uint8_t> src, nv12_buffer_t& dst) {
  copy_plane(src.luma, dst.view().luma);
  copy_chroma_extended(src.chroma, dst.view().chroma);
}

void copy_buffer_to_nv12(const nv12_buffer_t& src, nv12_view<uint8_t> dst) {
  copy_plane(src.view().luma, dst.luma);
  copy_plane(src.view().chroma.cropped(dst.chroma.bounds()), dst.chroma);
}

void copy_rgba32_to_rgb24(packed_view<const uint8_t> src, packed_buffer_t& dst) {
  repack<rgba_channels, rgb_channels>(src, dst.view());
}

void copy_rgb24_to_rgba32(const packed_buffer_t& src, packed_view<uint8_t> dst) {
  repack<rgb_channels, rgba_channels>(src.view(), dst);
}

}  // namespace kob::skin_smoothing
