// Filling in the membrane and adding it to the patch. A `side` is a power of two.
#pragma once

#include "module/engines/image_montage/membrane.h"

namespace kob::image_montage {

// Interpolates between from[0] and from[side × step].
void fill_span(correction* from, ptrdiff_t step, int side);

// Fills the inside of a square frame of side + 1 pixels, whose top-left corner is given, with the
// mean of the interpolations across and down.
void fill_frame(correction* corner, ptrdiff_t stride, int side);

// Sets R, G and B of `count` output pixels to the patch plus the membrane, rounded and clamped.
void add_membrane(const uint8_t* patch, const correction* membrane, int count, uint8_t* output);

}  // namespace kob::image_montage
