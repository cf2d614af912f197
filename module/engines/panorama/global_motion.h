#pragma once

#include "image/plane.h"

namespace kob::panorama {

// A motion to a fraction of a pixel.
struct fine_motion {
  float x = 0;
  float y = 0;
};

// How far the content moved between two previews of one size. Each axis is searched by itself,
// downhill over the odd shifts from rest, then over every shift up to 21 pixels for a clearly
// better match, and then placed between whole pixels.
fine_motion panorama_estimate_global_motion(plane<const uint8_t> prev, plane<const uint8_t> cur);

}  // namespace kob::panorama
