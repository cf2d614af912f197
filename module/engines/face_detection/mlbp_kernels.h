// The planes here have packed rows and are followed by `vector_slack` bytes that may be read and
// overwritten.
#pragma once

#include "image/plane.h"

namespace kob::face_detection {

inline constexpr int vector_slack = 128;  // two of the widest vectors
inline constexpr int mlbp_radius = 2;     // pixels

// `pixels` has the size of `codes`.
void compute_codes(const uint8_t* pixels, plane<uint8_t> codes);

// Both halves get rows of half the width, rounded up.
void split_columns(plane<const uint8_t> codes, uint8_t* even, uint8_t* odd);

}  // namespace kob::face_detection
