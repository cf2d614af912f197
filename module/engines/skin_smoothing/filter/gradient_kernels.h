// Edge weights, a row at a time.
#pragma once

#include "module/engines/skin_smoothing/filter/edge_weights.h"

namespace kob::skin_smoothing {

// The weight between each pixel of `a` and the same pixel of `b`, by the sum of their differences
// in luma (1 channel) or in R, G and B (3 or 4).
void weigh_edges(int channels, const uint8_t* a, const uint8_t* b, int width,
                 const weight_table& table, uint8_t* weights);

// Every other luma weight times `rate`, truncated.
void weigh_chroma_edges(const uint8_t* luma_weights, int pairs, float rate, uint8_t* weights);

}  // namespace kob::skin_smoothing
