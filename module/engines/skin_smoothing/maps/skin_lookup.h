// Unfiltered skin maps: what the skin-colour table says of each pixel.
#pragma once

#include "module/engines/skin_smoothing/views.h"

namespace kob::skin_smoothing {

// `map` has the frame's size. A last row or column without chroma of its own borrows its
// neighbour's; a frame without any chroma shows no skin.
void look_up_skin(nv12_view<const uint8_t> frame, plane<uint8_t> map);

// `half_map` has half the picture's size, rounded down, and receives the rounded mean of the four
// values of each 2 × 2 block.
void look_up_skin_means(nv12_view<const uint8_t> frame, plane<uint8_t> half_map);
void look_up_skin_means(packed_view<const uint8_t> image, plane<uint8_t> half_map);

// Likewise, but with the value of each block's top left pixel.
void look_up_skin_corners(nv12_view<const uint8_t> frame, plane<uint8_t> half_map);

}  // namespace kob::skin_smoothing
