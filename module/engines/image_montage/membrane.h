// The membrane: the smooth correction that makes the patch meet the main image.
#pragma once

#include <array>

#include "module/engines/image_montage/adaptive_grid.h"

namespace kob::image_montage {

inline constexpr int membrane_bits = 7;  // of a colour step

// R, G, B in Q7. The fourth value is 0; it lines a correction up with its rgba32 pixel.
using correction = std::array<int32_t, 4>;

// Fills the blocks of a membrane that is known on the border and at the grid's nodes.
void InterpolateMembrane(const adaptive_grid& grid, plane<correction> membrane);

}  // namespace kob::image_montage
