/*
 * Turns picture colours into raw skin values, at full size or at half size. The half-size versions
 * that average share one loop, which asks a row function for two picture rows at a time and
 * shrinks them into one map row. The corner version reads a single pixel per block and needs no
 * averaging.
 */
#include "module/engines/skin_smoothing/maps/skin_lookup.h"

#include "module/engines/skin_smoothing/maps/skin_color_lut.h"
#include "module/engines/skin_smoothing/maps/skin_lookup_kernels.h"
#include "module/engines/skin_smoothing/resamplers.h"

namespace kob::skin_smoothing {
namespace {

// Halves the values of `look_up(x, y, count, out)`, a stretch of two rows at a time.
void fill_with_means(plane<uint8_t> half_map, auto look_up) {
  constexpr int stretch = 1024;  // pixels of the half map
  // Short stretches let the two rows fit in a fixed 4096 bytes on the stack, so no allocation can
  // fail. A map 1500 wide takes two stretches, the second starting at picture column 2048.
  uint8_t values[2][2 * stretch];
  for (int y = 0; y < half_map.height; ++y) {
    for (int x = 0; x < half_map.width; x += stretch) {
      const int count = std::min(stretch, half_map.width - x);
      for (int i = 0; i < 2; ++i) look_up(2 * x, 2 * y + i, 2 * count, values[i]);
      // The rows stay 2 × stretch bytes apart even when the last stretch is shorter.
      downsize_map_by_2({values[0], 2 * count, 2, 2 * stretch},
                        half_map.cropped({x, y, x + count, y + 1}));
    }
  }
}

}  // namespace

void look_up_skin(nv12_view<const uint8_t> frame, plane<uint8_t> map) {
  // Without this exit the clamps below would give negative positions.
  if (frame.chroma.empty()) return fill_plane(map, 0);
  const int last = map.width - 1;
  for (int y = 0; y < map.height; ++y) {
    const uint8_t* chroma = frame.chroma.row(std::min(y / 2, frame.chroma.height - 1));
    look_up_nv12_row(frame.luma.row(y), chroma, map.width / 2 * 2, map.row(y));
    if (is_even(map.width)) continue;
    // For an odd width, `last` is even and is also the byte offset of its own pair. With a width
    // of 5 and 4 bytes of chroma, min(4, 2) picks the pair at byte 2.
    const uint8_t* pair = chroma + std::min(last, frame.chroma.width - 2);
    map.at(last, y) = skin_value(frame.luma.at(last, y), pair[0], pair[1]);
  }
}

void look_up_skin_means(nv12_view<const uint8_t> frame, plane<uint8_t> half_map) {
  fill_with_means(half_map, [&](int x, int y, int count, uint8_t* out) {
    // x is even here, so it is a valid offset into both the luma and the interleaved chroma.
    look_up_nv12_row(frame.luma.row(y) + x, frame.chroma.row(y / 2) + x, count, out);
  });
}

void look_up_skin_means(packed_view<const uint8_t> image, plane<uint8_t> half_map) {
  fill_with_means(half_map, [&](int x, int y, int count, uint8_t* out) {
    look_up_colour_row(image.channels, image.pixel(x, y), count, out);
  });
}

void look_up_skin_corners(nv12_view<const uint8_t> frame, plane<uint8_t> half_map) {
  for (int y = 0; y < half_map.height; ++y) {
    const uint8_t* luma = frame.luma.row(2 * y);
    const uint8_t* chroma = frame.chroma.row(y);
    uint8_t* out = half_map.row(y);
    for (int x = 0; x < half_map.width; ++x) {
      out[x] = skin_value(luma[2 * x], chroma[2 * x], chroma[2 * x + 1]);
    }
  }
}

}  // namespace kob::skin_smoothing
