// Laying a frame into the canvas: faded in across its seam, copied beyond it.
#pragma once

#include <span>

#include "module/engines/panorama/pano_image.h"

namespace kob::panorama {

struct frame_placement {
  kob_point corner;  // of the frame in the canvas
  kob_point offset;  // from the frame to its left
  std::span<const int32_t> seam;
};

// One row of a plane where it crosses a seam. Columns count from the frame's left edge.
struct seam_crossing {
  uint8_t* canvas_row;
  const uint8_t* frame_row;
  int frame_left;  // in the canvas
  int seam;
  int begin;  // the columns to blend
  int end;

  uint8_t& canvas_at(int x) const { return canvas_row[frame_left + x]; }

  // In a chroma row, the pair that covers a column.
  uint8_t* canvas_pair(int x) const { return canvas_row + ((frame_left + x) & ~1); }
  const uint8_t* frame_pair(int x) const { return frame_row + (x & ~1); }
};

// A `Blender` has a `band`, the columns on either side of the seam, and mixes the frame into the
// canvas there with blend_luma() and blend_chroma(). What leaves the canvas is dropped.
template <typename Blender>
void feather_into(const pano_image& canvas, const pano_image& frame, const frame_placement& place,
                  const Blender& blender) {
  const auto [left, top] = place.corner;
  const int fit = std::min(frame.width(), canvas.width() - left);
  if (fit <= 0) return;
  const int overlap_end = std::min(frame.width() - place.offset.x, fit);
  const int seam_top = top + std::max(-place.offset.y, 0);
  const int bottom = std::min(canvas.height(), seam_top + static_cast<int>(place.seam.size()));

  for (int y = std::max(seam_top, 0); y < bottom; ++y) {
    const int seam = place.seam[y - seam_top];
    const int begin = std::max(seam - blender.band, 0);
    const int end = std::min(seam + blender.band, overlap_end);

    const seam_crossing luma = {
        canvas.luma.row(y), frame.luma.row(y - top), left, seam, begin, end};
    blender.blend_luma(luma);
    std::copy(luma.frame_row + end, luma.frame_row + fit, luma.canvas_row + left + end);
    if (!is_even(y)) continue;

    const seam_crossing chroma = {
        canvas.chroma.row(y / 2), frame.chroma.row((y - top) / 2), left, seam, begin, end};
    blender.blend_chroma(chroma);
    std::copy_n(chroma.frame_pair(end), round_up(fit - end, 2), chroma.canvas_pair(end));
  }
}

}  // namespace kob::panorama
