#pragma once

#include "module/engines/object_tracking/mean_shift.h"

namespace kob::object_tracking {

// Whether the target is safe to learn from: the four windows that each cover a quarter of it look
// unlike the model, and mean shift leads at least three of them back onto it.
bool stands_out(mean_shift& windows, const colour_histogram& model, const otrectf& target);

}  // namespace kob::object_tracking
