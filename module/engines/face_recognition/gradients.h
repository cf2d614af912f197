// Gradients and their Gaussian-weighted sums over cells: the stuff of both the landmark features
// and the face descriptor. The sums come out the same, bit for bit, at every vector width.
#pragma once

#include <cstdint>
#include <span>

#include "image/plane.h"

namespace kob::face_recognition {

// Central differences.
struct gradient {
  int16_t dx;
  int16_t dy;
};

// A cell yields the sums of w dx, w |dx|, w dy and w |dy|, where w is the window of its patch:
// exp(-r² / (size / 2)²) at a distance r from the patch's centre.
inline constexpr int cell_values = 4;

inline constexpr int gradient_width_step = 16;

// Reads one pixel beyond each edge of `gray`, whose width is a multiple of gradient_width_step.
void compute_gradients(plane<const uint8_t> gray, plane<gradient> gradients);

// The four quarters of a square patch of 8, 16 or 32 pixels, row by row.
void sum_quarters(plane<const gradient> patch, std::span<float, 4 * cell_values> sums);

// The two halves of a block 16 pixels wide, whose corner lies at `in_patch` in a patch of 32.
void sum_halves(plane<const gradient> block, kob_point in_patch,
                std::span<float, 2 * cell_values> sums);

}  // namespace kob::face_recognition
