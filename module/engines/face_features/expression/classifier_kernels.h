// The boosted classifier over multi-block local binary patterns that blink and smile share.
#pragma once

#include <span>

#include "image/lbp.h"
#include "module/engines/face_features/expression/jittered_patch.h"

namespace kob::face_features {

inline constexpr int32_t max_score = 100;  // of a blink or a smile; the least is 0

// Three by three blocks of a patch. Its code tells which of the outer ones are brighter than the
// middle one.
struct block_grid {
  int8_t y;
  int8_t x;
  int8_t block_height;
  int8_t block_width;
};

// A stored model is an array of these.
struct weak_learner {
  block_grid grid;
  std::array<int16_t, lbp_code_count> values;  // by code
};
static_assert(sizeof(weak_learner) == 516);

inline std::span<const weak_learner> as_learners(std::span<const uint8_t> stored) {
  return {reinterpret_cast<const weak_learner*>(stored.data()),
          stored.size() / sizeof(weak_learner)};
}

jitter_lanes block_codes(const jittered_patch& patch, block_grid grid);

// The sum of the learners' values, averaged over the jitters and truncated.
int32_t classify(const jittered_patch& patch, std::span<const weak_learner> model);

}  // namespace kob::face_features
