// The bilinear reduction of previews and of the first pyramid level.
#pragma once

#include <cstdint>

#include "image/plane.h"

namespace kob::panorama {

// As pano_image_scale_gray(), from luma samples `sample_bytes` (1 or 2) apart; `src.width` counts
// samples. False, with nothing written, for the shapes left to a plain loop: source rows shorter
// than 16 bytes, a destination narrower than a vector (of up to 8 samples), and neighbouring
// destination samples whose sources may lie more than 14 samples apart (6 with sample_bytes 2).
bool scale_luma_bilinear(plane<uint8_t> dst, plane<const uint8_t> src, int sample_bytes);

}  // namespace kob::panorama
