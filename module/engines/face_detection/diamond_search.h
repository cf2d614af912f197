// A block is BLOCK_SIZE pixels square. Only a disc within it counts, as its corners hold
// background.
#pragma once

#include "image/plane.h"

namespace kob::face_detection {

inline constexpr int BLOCK_SIZE = 16;

struct block_match {
  kob_point corner;
  int32_t difference;  // the sum of squares; INT32_MAX where the block does not fit
};

int32_t masked_variance(plane<const uint8_t> block);

// Walks downhill from the middle of `area`, in ever smaller steps.
block_match diamond_search(plane<const uint8_t> block, plane<const uint8_t> area);

}  // namespace kob::face_detection
