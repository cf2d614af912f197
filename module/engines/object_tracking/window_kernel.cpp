/*
 * Tabulates the row and column terms of a window's weights, trims each row to its nonzero columns
 * and adds up the total.
 */
#include "module/engines/object_tracking/window_kernel.h"

#include "core/failure.h"

namespace kob::object_tracking {
namespace {

// The squared distance from the middle, in half lengths. A single pixel is all rim.
float term_of(int position, int length) {
  // Rounds down, so an even length is lopsided: length 4 gives 1, 0.25, 0, 0.25, while length 5
  // ends in 1 on both sides.
  const int half = length / 2;
  if (half == 0) return 1;
  const float distance = static_cast<float>(position - half) / static_cast<float>(half);
  return distance * distance;
}

}  // namespace

kob_err window_kernel::reserve(int max_width, int max_height) {
  constexpr const char* log_function = "make_kernel";
  // Forgets the last size, so that make_kernel() cannot skip filling the new buffers.
  width_ = height_ = -1;
  KOB_TRY_ALLOC(columns_.allocate(max_width) && rows_.allocate(max_height),
                "kernel->map = (float*) malloc(bb_w * bb_h * sizeof(float))");
  return kob_success;
}

// The size must be within what reserve() made room for.
void window_kernel::make_kernel(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  for (int j = 0; j < width; ++j) columns_[j] = term_of(j, width);

  float sum = 0;
  for (int i = 0; i < height; ++i) {
    row r = {term_of(i, height), 0, width};
    while (r.begin < r.end && weight(r, r.begin) == 0) ++r.begin;
    while (r.begin < r.end && weight(r, r.end - 1) == 0) --r.end;
    for (int j = r.begin; j < r.end; ++j) sum += weight(r, j);
    rows_[i] = r;
  }
  sum_ = sum;
}

}  // namespace kob::object_tracking
