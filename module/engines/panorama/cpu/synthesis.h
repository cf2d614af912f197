// From aligned frames to one picture. Frames are in order from left to right, each with its offset
// from the one before; the first offset is zero.
#pragma once

#include <span>

#include "module/engines/panorama/pano_image.h"

namespace kob::panorama {

// How many frames, from the first on, have at least half their rows in common.
int count_level_frames(std::span<const kob_point> offsets, int height);

// Joins such frames along their seams, `margin` columns to either side. The picture keeps the
// common rows, cut to multiples of 16.
pano_status compose(std::span<const owned_image> frames, std::span<const kob_point> offsets,
                    int margin, owned_image& out);

}  // namespace kob::panorama
