#pragma once

#include "image/plane.h"

namespace kob::panorama {

// How far the content moved between two previews of one size. Each axis is searched by itself,
// downhill over the odd shifts up to 21 pixels.
kob_point panorama_estimate_global_motion(plane<const uint8_t> prev, plane<const uint8_t> cur);

}  // namespace kob::panorama
