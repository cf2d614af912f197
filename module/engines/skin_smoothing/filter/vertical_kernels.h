// The recursions along the columns, a row at a time, and the way back to bytes.
#pragma once

#include "module/engines/skin_smoothing/filter/sample_planes.h"

namespace kob::skin_smoothing {

// One recursive step of every sample; the channels of a pixel share its weight. `out` may be
// either of the other rows.
void step_row(const sample_row& own, const sample_row& neighbour, const uint8_t* weights,
              const sample_row& out);

// Interleaves the samples as bytes, `channels` to a pixel. A fourth byte becomes 0.
void pack_row(const sample_row& samples, int channels, uint8_t* pixels);

}  // namespace kob::skin_smoothing
