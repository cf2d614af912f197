#pragma once

#include "module/engines/face_detection/window_set.h"

namespace kob::face_detection {

// What a coarse-to-fine scan leaves behind, step by step. The classifiers of a detector share one.
struct scan_memory {
  window_set near_coarse;  // on the 2-pixel grid: at or beside a coarse window that passed stage 0
  window_set seeds;        // those of them that pass stages 0 and 1
  window_set candidates;   // on the 1-pixel grid: at or beside a seed, and passing stage 1
  window_set hits;         // those of them that pass the other stages too

  // Fills `ordered` with the hits as a walk from seed to seed meets them, which is the order that
  // clustering expects. The walk meets some twice. False when memory ran out.
  [[nodiscard]] bool order_hits();

  growing_array<kob_point> ordered;
  window_set met_from_above;  // the candidates that the walk met below a seed
};

}  // namespace kob::face_detection
