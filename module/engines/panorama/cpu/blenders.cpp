/*
 * Blends a frame into the canvas across a seam, one row at a time and in place, with a weight for
 * the frame that rises from left to right. One blender divides by the width of its ramp and takes
 * its weights from the distance to the seam; the other counts columns from the start of the row's
 * blended part and only shifts.
 */
#include "module/engines/panorama/cpu/blenders.h"

namespace kob::panorama {
namespace {

constexpr int weight_bits = 7;
constexpr int weight_one = 1 << weight_bits;

// The weights are taken at the middle of each of the ramp's 2 × band columns.
uint8_t mix(int frame, int canvas, int from_seam, int band) {
  const int whole = 4 * band;
  // From -band to band - 1 the weight runs over the odd numbers from 1 to 4 * band - 1. With a
  // band of 16, the column at the seam weighs the frame 33/64: 200 over 100 gives 9732 / 64 = 152.
  const int weight = 2 * (from_seam + band) + 1;
  return (weight * frame + (whole - weight) * canvas + whole / 2) / whole;
}

int weigh(int frame, int canvas, int weight) {
  return weight * frame + (weight_one - weight) * canvas;
}

}  // namespace

void generic_blender::blend_luma(const seam_crossing& row) const {
  for (int x = row.begin; x < row.end; ++x) {
    row.canvas_at(x) = mix(row.frame_row[x], row.canvas_at(x), x - row.seam, band);
  }
}

void generic_blender::blend_chroma(const seam_crossing& row) const {
  const auto blend_pairs = [&](int begin, int end) {
    for (int x = begin; x < end; x += 2) {
      uint8_t* canvas = row.canvas_pair(x);
      for (const int k : {0, 1}) {
        canvas[k] = mix(row.frame_pair(x)[k], canvas[k], x - row.seam, band);
      }
    }
  };
  // Pairs are counted anew from the seam, so the first pair there has distance 0 whatever column
  // the row begins at.
  blend_pairs(row.begin, std::min(row.seam, row.end));
  blend_pairs(row.seam, row.end);
}

void fast_blender::blend_luma(const seam_crossing& row) const {
  const int step = weight_one / (2 * band);
  const uint8_t* frame = row.frame_row + row.begin;
  uint8_t* canvas = row.canvas_row + row.frame_left + row.begin;
  for (int i = 0, count = row.end - row.begin; i < count; ++i) {
    // The added one lifts the result by a level, so 255 over 255 comes to 256 and needs the clamp.
    // At most 2 * band columns keep the weight within 128.
    const int sum = weigh(frame[i], canvas[i], 1 + i * step) + weight_one;
    canvas[i] = std::min(sum >> weight_bits, 255);
  }
}

void fast_blender::blend_chroma(const seam_crossing& row) const {
  const int step = weight_one / (2 * band);
  const uint8_t* frame = row.frame_row + row.begin;
  uint8_t* canvas = row.canvas_pair(0) + row.begin;
  for (int i = 0, count = row.end - row.begin; i < count; ++i) {
    // Clearing the low bit gives both bytes of a pair one weight, which holds while row.begin is
    // even.
    canvas[i] = weigh(frame[i], canvas[i], 1 + (i & ~1) * step) >> weight_bits;
  }
}

}  // namespace kob::panorama
