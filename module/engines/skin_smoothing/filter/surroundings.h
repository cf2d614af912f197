#pragma once

#include "kob/image.h"

namespace kob::skin_smoothing {

// Copies all that lies outside `window`, row padding included, between two sound nv12 or rgba32
// images of one geometry. The window has an even size, or is empty.
void copy_surroundings(const kob_image& input, const kob_rect& window, const kob_image& result);

}  // namespace kob::skin_smoothing
