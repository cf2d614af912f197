// Turns an image into a skin map: for each pixel the likelihood of skin, from 0 to 128.
#pragma once

#include "image/owned_image.h"
#include "image/plane.h"

namespace kob::skin_smoothing {

struct skin_detector_t {
  owned_image skin_map;  // gray and packed; kept while the size stays
};

inline void skin_detector_reset(skin_detector_t& self) { self = {}; }

// For a sound nv12 or rgba32 image. `radius` is the box filter's, which for rgba32 works at half
// the size.
kob_err skin_detector_detect_skin(skin_detector_t& self, int radius, const kob_image& input_image);

// Valid after a detection that succeeded.
plane<const uint8_t> skin_detector_get_result(const skin_detector_t& self);

}  // namespace kob::skin_smoothing
