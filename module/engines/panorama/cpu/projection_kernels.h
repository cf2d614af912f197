// The two passes of the bilinear projection. Nothing is rounded between them.
#pragma once

#include <span>

#include "image/plane.h"

namespace kob::panorama {

inline constexpr int position_bits = 4;
inline constexpr int position_one = 1 << position_bits;

inline constexpr int run_length = 8;
inline constexpr int window_length = 16;

// A run of output columns and the window of source columns that they are mixed from.
struct column_run {
  uint8_t taps[2 * run_length];    // in the window: each column's left and right source
  uint16_t fractions[run_length];  // Q4 weights of the right ones
  int32_t window;
};

// Interpolates along each row. The result is Q4.
void stretch_rows(plane<const uint8_t> src, std::span<const column_run> runs, plane<uint16_t> dst);

// Interpolates down each column, at Q4 rows that grow from the middle column to both sides. The
// planes are at least 32 columns wide.
void bend_columns(plane<const uint16_t> src, plane<const int32_t> source_rows, plane<uint8_t> dst);

}  // namespace kob::panorama
