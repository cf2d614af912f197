#pragma once

#include "kob/geometry.h"
#include "module/engines/object_tracking/frame.h"

namespace kob::object_tracking {

// The box of the object under `seed`, a pixel of the frame; a square around the seed when nothing
// there looks like an object. Logs nothing: kob_err_nomem, or kob_err_general for a frame that
// cannot be segmented.
kob_err find_seed_box(const frame& img, kob_point seed, otrecti& box);

}  // namespace kob::object_tracking
