// How surfaces and buffers lie in memory.
#pragma once

#include "module/gpk/qd_runtime.h"

namespace kob::runtime {

// Kernels address with 32-bit integers, so every member fits one.
struct layout {
  QdFormat format;
  int32_t width;  // elements
  int32_t height;
  int32_t row_size;  // bytes, without the padding
  int32_t pitch;
  int32_t size;
};

layout surface_layout(uint32_t width, uint32_t height, QdFormat format);

inline layout buffer_layout(uint32_t size) { return surface_layout(size, 1, QD_FORMAT_BYTES); }

}  // namespace kob::runtime
