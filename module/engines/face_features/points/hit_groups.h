#pragma once

#include <span>

#include "kob/geometry.h"

namespace kob::face_features {

// A window that passed a whole cascade.
struct hit {
  kob_point point;
  int32_t score;
  int32_t label;  // of its group
};

struct hit_group {
  kob_point point;  // the mean, to the nearest pixel, halves up
  int32_t score;    // the mean, rounded down
  int32_t size;
  int32_t label;
};

// The largest group of hits that touch each other, the one with the lowest label among equals.
// There is at least one hit. Their labels are overwritten.
hit_group group_hits(std::span<hit> hits);

}  // namespace kob::face_features
