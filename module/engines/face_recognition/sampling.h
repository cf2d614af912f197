// The three bilinear samplers that cut a face out of an image. Each has its own rounding and its
// own way with the border, and the models are trained on exactly these.
//
// A source is at least 2 × 2 pixels. The columns to fill are a multiple of sampling_width_step.
#pragma once

#include <cstdint>

#include "image/plane.h"
#include "module/engines/face_recognition/point.h"

namespace kob::face_recognition {

inline constexpr int sampling_width_step = 16;

// Fills `area` of `dst`: pixel (x, y) comes from `origin` + (x, y) × `step` / 256. The weights of
// two neighbours add up to 255. The last row and column of the source repeat.
void sample_upright(plane<const uint8_t> src, kob_point origin, int step, plane<uint8_t> dst,
                    const kob_rect& area);

// Fills `area` of `dst`, rounding to nearest. Outside the source the nearest 2 × 2 pixels repeat.
void sample_rotated(plane<const uint8_t> src, const similarity_transform& dst_to_src,
                    plane<uint8_t> dst, const kob_rect& area);

// Fills `dst`, rounding down. The source has packed rows and is read as one long row, so a point
// beside it falls into a neighbouring row; before its start and after its end lies 0.
// `dst_to_src` only turns: offsets in `dst` are divided by `magnification`.
void sample_aligned(plane<const uint8_t> src, const similarity_transform& dst_to_src,
                    float magnification, plane<uint8_t> dst);

}  // namespace kob::face_recognition
