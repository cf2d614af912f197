#pragma once

#include <cstdint>

#include "image/lbp.h"

namespace kob::face_detection {

// A stage of a cascade, laid over one code map.
struct stage {
  int32_t size = 0;  // features
  int32_t threshold = 0;
  const uint8_t* tables = nullptr;
  const int32_t* offsets = nullptr;  // of each feature's code, from a window's top-left corner

  int32_t sum_at(const uint8_t* window) const {
    int32_t sum = 0;
    for (ptrdiff_t i = 0; i < size; ++i) sum += tables[i * lbp_code_count + window[offsets[i]]];
    return sum;
  }
};

}  // namespace kob::face_detection
