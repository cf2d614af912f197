#include "module/engines/skin_smoothing/maps/box_filter.h"

#include "core/failure.h"
#include "module/engines/skin_smoothing/maps/box_filter_kernels.h"

namespace kob::skin_smoothing {
namespace {

// Slides the window down the map, keeping the sum of each column over the window's rows. False
// when memory ran out.
[[nodiscard]] bool box_filter(plane<const uint8_t> src, int radius, plane<uint8_t> dst) {
  if (src.empty()) return true;
  const int width = src.width;
  buffer<uint32_t> column_sums;
  buffer<uint32_t> cumulative;
  // A row leaves the window after `dst` has overwritten it. Until a slot is used, it holds zeros.
  plane_buffer<uint8_t> past_rows;
  if (!column_sums.allocate(width, 0) || !cumulative.allocate(uint64_t{1} + width) ||
      !past_rows.allocate(width, std::min(radius + 1, src.height) + 1)) {
    return false;
  }
  fill_plane(past_rows.view(), 0);
  const int slots = past_rows.height() - 1;
  const uint8_t* no_row = past_rows.view().row(slots);

  for (int y = 0; y < std::min(radius, src.height); ++y) {
    slide_column_sums(src.row(y), no_row, width, column_sums.data(), cumulative.data());
  }
  for (int y = 0; y < src.height; ++y) {
    const int rows_below = std::min(radius, src.height - 1 - y);
    uint8_t* leaving = past_rows.view().row(y % slots);
    slide_column_sums(rows_below == radius ? src.row(y + radius) : no_row, leaving, width,
                      column_sums.data(), cumulative.data());
    std::copy_n(src.row(y), width, leaving);
    window_means(cumulative.data(), width, radius, std::min(radius, y) + 1 + rows_below,
                 dst.row(y));
  }
  return true;
}

}  // namespace

kob_err average_filter_sse(plane<const uint8_t> src, int radius, plane<uint8_t> dst) {
  KOB_CHECK_ARG(radius >= 1);
  KOB_TRY_ALLOC(box_filter(src, radius, dst),
                "cumulative = (int32_t *)kob_malloc(sizeof(int32_t)* size)");
  return kob_success;
}

int average_filter_map(plane<const uint8_t> src, int radius, plane<uint8_t> dst) {
  if (box_filter(src, radius, dst)) return 0;
  kob_log_error("Failed to allocate memory in %s:%d.\n",
                "module/engines/skin_smoothing/src/gpk_skinsmoother", __LINE__);
  return -1;
}

}  // namespace kob::skin_smoothing
