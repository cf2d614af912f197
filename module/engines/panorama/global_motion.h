#pragma once

#include <optional>

#include "image/plane.h"

namespace kob::panorama {

// A motion to a fraction of a pixel.
struct fine_motion {
  float x = 0;
  float y = 0;
  bool told = true;  // along the sweep's axis, or along either where that is unknown
};

// The axis that a sweep runs along, where it is known.
enum class sweep_axis { unknown, x, y };

// How far the content moved between two previews of one size. Each axis is searched downhill over
// the odd shifts, then over every shift up to 21 pixels for a clearly better match, and placed
// between whole pixels; an axis whose sums tell no place reads as rest. One axis is searched from
// rest, or a pixel to either side where that tells nothing, and the other where the first matches:
// a sweep along a known axis searches that axis first, and otherwise both ways round are searched
// and the way that matches better holds. Where the two match alike at places apart, as over
// stripes that run aslant with nothing else in view, the previews cannot tell the motion, and the
// answer is nothing. Where only the sweep's axis tells nothing, as over a plain wall, the motion
// says that it was not told. `enlargement` is how many preview pixels stand for each pixel of the
// frames.
std::optional<fine_motion> panorama_estimate_global_motion(plane<const uint8_t> prev,
                                                           plane<const uint8_t> cur,
                                                           sweep_axis axis = sweep_axis::unknown,
                                                           float enlargement = 1);

}  // namespace kob::panorama
