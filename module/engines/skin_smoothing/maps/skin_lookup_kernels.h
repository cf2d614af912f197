// The skin values of one row of pixels. `width` is even.
#pragma once

#include <cstdint>

namespace kob::skin_smoothing {

void look_up_nv12_row(const uint8_t* luma, const uint8_t* chroma, int width, uint8_t* skin);
void look_up_colour_row(int channels, const uint8_t* pixels, int width, uint8_t* skin);

}  // namespace kob::skin_smoothing
