// The box filter's work on one row. `cumulative` has width + 1 entries: the sums, modulo 2³², of
// the window's columns left of each position.
#pragma once

#include <cstdint>

namespace kob::skin_smoothing {

// Moves the window down by a row and brings `column_sums` and `cumulative` up to date.
void slide_column_sums(const uint8_t* entering, const uint8_t* leaving, int width,
                       uint32_t* column_sums, uint32_t* cumulative);

// The means of a window that holds `rows` rows.
void window_means(const uint32_t* cumulative, int width, int radius, int rows, uint8_t* means);

}  // namespace kob::skin_smoothing
