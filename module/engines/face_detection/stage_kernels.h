#pragma once

#include <span>

#include "module/engines/face_detection/stage.h"
#include "module/engines/face_detection/window_set.h"

namespace kob::face_detection {

// Removes the windows that fail any of the stages. The window at (x, y) has its corner at
// corners.at(x, y), and a vector may be read from each of its codes. The tables are aligned to 64
// bytes.
void keep_passing(std::span<const stage> stages, plane<const uint8_t> corners, window_set& windows);

}  // namespace kob::face_detection
