// Mixes a smoothed picture with its input by a skin map of the same size. The result replaces the
// smoothed picture.
#pragma once

#include "module/engines/skin_smoothing/views.h"

namespace kob::skin_smoothing {

// One row of `width` pixels of `channels` bytes: luma (1), U, V pairs (2), RGB (3) or RGBA (4). A
// pair spans two skin values and takes the first; alpha becomes the input's.
void blend_row(int channels, const uint8_t* input, const uint8_t* skin, uint8_t* smoothed,
               int width);

inline void blend_packed(packed_view<const uint8_t> input, plane<const uint8_t> skin_map,
                         packed_view<uint8_t> smoothed) {
  for (int y = 0; y < input.height(); ++y) {
    blend_row(input.channels, input.pixel(0, y), skin_map.row(y), smoothed.pixel(0, y),
              input.width());
  }
}

inline void blend_nv12(nv12_view<const uint8_t> input, plane<const uint8_t> skin_map,
                       nv12_view<uint8_t> smoothed) {
  blend_packed({input.luma, 1}, skin_map, {smoothed.luma, 1});
  for (int y = 0; y < input.chroma.height; ++y) {
    blend_row(2, input.chroma.row(y), skin_map.row(2 * y), smoothed.chroma.row(y),
              input.chroma.width / 2);
  }
}

}  // namespace kob::skin_smoothing
